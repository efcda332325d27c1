// Makes the starter set that ships with the program: seamless procedural
// background tiles (grey) and textures (colour) written as JPEG, and a few
// brushes and gradient palettes written by the program's own file writers.
//
//   make_starter_set OUTPUT_FOLDER
// writes OUTPUT_FOLDER/tiles/*.jpg, OUTPUT_FOLDER/textures/*.jpg and
// OUTPUT_FOLDER/userdef/*.QBR, *.QPL.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "files/user_files.h"
#include "paint/brush_dialog.h"
#include "paint/palette.h"

namespace {

using namespace q24;

// Edge length in pixels of every tile and texture written.
constexpr int Size = 256;
constexpr double Pi = std::numbers::pi;

// Value noise on a lattice that wraps every `period` cells, so the pattern
// tiles without seams.
class PeriodicNoise {
 public:
  // The seed is folded into every lattice hash, so equal seeds give equal patterns and the output
  // is repeatable from run to run.
  explicit PeriodicNoise(uint32_t seed) : seed_(seed) {}

  // Bilinear blend of the four lattice values around (x, y), weighted by the smoothed fractions.
  // For example, x = 3.25 gives x0 = 3 and fx = smooth(0.25) = 0.15625. Since the result is a
  // convex blend of values in 0..1, it stays in 0..1.
  double at(double x, double y, int period) const {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    // Indices are wrapped before hashing, so the column at x0 + 1 == period reads the same values
    // as column 0, and the right edge joins the left.
    auto v = [&](int i, int j) { return lattice(wrap(i, period), wrap(j, period)); };
    const double top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx;
    const double bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
  }

  // Octaves of noise, each twice as fine; 0..1.
  double fractal(double u, double v, int basePeriod, int octaves) const {
    // The coordinates are scaled by the period, so u in [0, 1) spans exactly one period of each
    // octave. Weights halve per octave and the sum is divided by their total. For example,
    // basePeriod 4 with 3 octaves uses periods 4, 8 and 16 with weights 1, 0.5 and 0.25, for a
    // total of 1.75.
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
      const int period = basePeriod << o;
      sum += weight * at(u * period, v * period, period);
      total += weight;
      weight *= 0.5;
    }
    return sum / total;
  }

 private:
  // Keeps negative indices in range: i = -1 with period 4 gives -1 % 4 = -1, then 3.
  static int wrap(int i, int period) { return ((i % period) + period) % period; }
  // Smoothstep: 0 maps to 0 and 1 maps to 1, with zero slope at both ends, so cell borders show no
  // creases.
  static double smooth(double t) { return t * t * (3 - 2 * t); }
  // Hashes the cell coordinates with the seed, then scales the low 16 bits of the hash to 0..1.
  double lattice(int i, int j) const {
    uint32_t h = seed_ ^ (static_cast<uint32_t>(i) * 73856093U) ^ (static_cast<uint32_t>(j) * 19349663U);
    h ^= h >> 13;
    h *= 0x5bd1e995U;
    h ^= h >> 15;
    return (h & 0xffff) / 65535.0;
  }
  uint32_t seed_;
};

// Rounds and saturates: 0.5 becomes 128, and values above 1 (granite multiplies by 1.6) become
// 255.
int byte(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }

struct Rgb {
  double r, g, b;
};
Rgb mix(Rgb a, Rgb b, double t) {
  // Clamping t makes out-of-range weights return an endpoint colour. For example, rust's grain
  // minus 0.3 can go negative and then keeps the first colour.
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// u, v in [0, 1) across the tile.
using GreyPattern = std::function<double(double u, double v)>;
using ColourPattern = std::function<Rgb(double u, double v)>;

bool writeGrey(const QString& path, const GreyPattern& f) {
  QImage image(Size, Size, QImage::Format_Grayscale8);
  for (int y = 0; y < Size; ++y) {
    uchar* row = image.scanLine(y);
    // Samples at x / Size, so u never reaches 1. The next tile's first column, at u = 0, continues
    // the pattern.
    for (int x = 0; x < Size; ++x) row[x] = static_cast<uchar>(byte(f(double(x) / Size, double(y) / Size)));
  }
  // JPEG at quality 92; the result of save is the success flag.
  return image.save(path, "JPG", 92);
}

bool writeColour(const QString& path, const ColourPattern& f) {
  // Format_RGB888 stores red, green and blue in that byte order, which the writes below follow.
  QImage image(Size, Size, QImage::Format_RGB888);
  for (int y = 0; y < Size; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < Size; ++x) {
      const Rgb c = f(double(x) / Size, double(y) / Size);
      row[3 * x] = static_cast<uchar>(byte(c.r));
      row[3 * x + 1] = static_cast<uchar>(byte(c.g));
      row[3 * x + 2] = static_cast<uchar>(byte(c.b));
    }
  }
  return image.save(path, "JPG", 92);
}

// --- brushes and palettes ----------------------------------------------------

struct StarterBrush {
  const char* name;
  std::function<void(BrushForm&)> set;  // changes the default form as a user would
};

bool writeBrush(const QString& folder, const StarterBrush& b) {
  BrushForm form;
  // The form starts at its defaults and the lambda changes it. apply then fills the three settings
  // structs, and only brush and types are written.
  b.set(form);
  BrushSettings brush;
  BrushTypeSettings types;
  BumpSettings bump;
  form.apply(brush, types, bump);
  const std::vector<std::vector<uint8_t>> blocks = brushFileBlocks(brush, types);
  // The spans view into blocks, which has to outlive the saveUserFile call.
  const std::vector<std::span<const uint8_t>> body(blocks.begin(), blocks.end());
  const QString name = QString::fromLatin1(b.name);
  return saveUserFile(folder, name, name, *userFileKindByExtension(QStringLiteral(".QBR")), body).ok;
}

// A palette through colour stops (entry, colour), linear between them.
struct StarterPalette {
  const char* name;
  std::vector<std::pair<int, QColor>> stops;
};

bool writePalette(const QString& folder, const StarterPalette& p) {
  GradientPalette palette;
  // Entries outside every stop range keep their default colours.
  palette.setDefaults();
  for (size_t s = 0; s + 1 < p.stops.size(); ++s) {
    const auto& [k0, c0] = p.stops[s];
    const auto& [k1, c1] = p.stops[s + 1];
    // Each segment fills k0..k1 inclusive, so a shared stop is written twice with the same colour.
    // For example, in Greys, k = 128 gives t ≈ 0.502 and each channel 128.
    for (int k = k0; k <= k1; ++k) {
      // Guards two stops at the same entry against division by zero.
      const double t = k1 == k0 ? 0.0 : double(k - k0) / (k1 - k0);
      const auto at = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
      palette.entries[k].setRgb(at(c0.red(), c1.red()), at(c0.green(), c1.green()), at(c0.blue(), c1.blue()));
    }
  }
  const std::vector<uint8_t> bytes = palette.fileBody();
  const std::span<const uint8_t> body[] = {bytes};
  const QString name = QString::fromLatin1(p.name);
  return saveUserFile(folder, name, name, *userFileKindByExtension(QStringLiteral(".QPL")), body).ok;
}

bool writeBrushesAndPalettes(const QString& folder) {
  const StarterBrush brushes[] = {
      {"Soft round", [](BrushForm& f) {
         f.pressStyle(1);
         f.setSize(24);
         f.setCapacity(50);
         f.br1ArithType = 1;  // "Quadratic"
       }},
      {"Hard round", [](BrushForm& f) {
         f.pressStyle(2);
         f.setSize(12);
       }},
      {"Pencil", [](BrushForm& f) {
         f.pressStyle(2);
         f.setSize(2);
         f.setJitterEdit(0);
         f.step = 1;
       }},
      {"Chalk", [](BrushForm& f) {
         f.pressStyle(3);
         f.setSize(16);
         f.setCapacity(70);
         f.chalk = true;
       }},
      {"Bristle", [](BrushForm& f) {
         f.pressStyle(5);
         f.setSize(20);
         f.setAutoPoints(5, false);
         f.br5.points = 12;
         f.br5.thickness = 2;
         f.br5.vary = 60;
         f.step = 1;
       }},
      {"Scratch", [](BrushForm& f) {
         f.pressStyle(1);
         f.setSize(30);
         f.scratch = 1;  // "Long lines mesh"
         f.setScrNumber(12);
       }},
  };
  std::vector<std::pair<int, QColor>> rainbow;
  // Integer division puts the seven stops at 0, 42, 85, 127, 170, 212 and 255, with hues 0 to 300
  // in steps of 50.
  for (int i = 0; i <= 6; ++i) rainbow.emplace_back(i * 255 / 6, QColor::fromHsv(i * 50, 255, 255));
  const StarterPalette palettes[] = {
      {"Rainbow", rainbow},
      {"Greys", {{0, Qt::black}, {255, Qt::white}}},
      {"Warm", {{0, QColor(90, 0, 0)}, {110, QColor(220, 40, 0)}, {190, QColor(255, 150, 0)}, {255, QColor(255, 240, 150)}}},
      {"Cold", {{0, QColor(0, 0, 70)}, {110, QColor(0, 70, 200)}, {190, QColor(0, 200, 220)}, {255, QColor(225, 255, 255)}}},
  };
  // Uses &= rather than stopping early, so every file is attempted even after a failure.
  bool ok = true;
  for (const StarterBrush& b : brushes) ok &= writeBrush(folder, b);
  for (const StarterPalette& p : palettes) ok &= writePalette(folder, p);
  return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_starter_set OUTPUT_FOLDER\n");
    // A wrong argument count exits with 64 before anything is created.
    return 64;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // Creates the three subfolders under the output folder, and quits with 1 before any image is
  // written if one cannot be made.
  if (!out.mkpath(QStringLiteral("tiles")) || !out.mkpath(QStringLiteral("textures")) ||
      !out.mkpath(QStringLiteral("userdef")))
    return 1;
  // Two fields with different seeds, so grain varies independently of noise.
  const PeriodicNoise noise(20240511U), grain(977U);

  const std::pair<const char*, GreyPattern> tiles[] = {
      {"canvas", [&](double u, double v) {
         // Whole-number frequencies repeat exactly across the tile. The sum peaks at 0.35 + 0.4 +
         // 0.25 = 1.
         const double warp = 0.5 + 0.5 * std::sin(2 * Pi * 32 * u), weft = 0.5 + 0.5 * std::sin(2 * Pi * 32 * v);
         return 0.35 + 0.4 * std::max(warp, weft) + 0.25 * noise.fractal(u, v, 16, 3);
       }},
      {"brick", [&](double u, double v) {
         // 8 rows of 4 bricks, with odd rows shifted half a brick. For example, v = 0.2 gives row
         // 1.6, an odd row, so col gains 0.5. With an even row count, the offset pattern repeats
         // seamlessly.
         const double row = v * 8, col = u * 4 + (static_cast<int>(row) % 2) * 0.5;
         const double fx = col - std::floor(col), fy = row - std::floor(row);
         // Thin bands at the start of each brick cell become darker mortar.
         const bool mortar = fx < 0.04 || fy < 0.08;
         return mortar ? 0.25 + 0.1 * noise.at(u * 64, v * 64, 64) : 0.6 + 0.35 * noise.fractal(u, v, 8, 4);
       }},
      {"clouds", [&](double u, double v) { return noise.fractal(u, v, 4, 5); }},
      {"paper", [&](double u, double v) {
         return 0.75 + 0.2 * grain.fractal(u, v, 32, 3) - 0.15 * std::pow(noise.fractal(u, v, 64, 2), 4);
       }},
      {"dots", [&](double u, double v) {
         // Distance from the centre of each of 16 × 16 cells; inside 0.3 is a bright dot.
         const double fx = u * 16 - std::floor(u * 16) - 0.5, fy = v * 16 - std::floor(v * 16) - 0.5;
         return std::sqrt(fx * fx + fy * fy) < 0.3 ? 1.0 : 0.2;
       }},
      {"ripples", [&](double u, double v) {
         const double d = std::sin(2 * Pi * (4 * u + 0.3 * noise.fractal(u, v, 4, 3)));
         return 0.5 + 0.5 * d * std::cos(2 * Pi * 2 * v);
       }},
      {"stripes", [&](double u, double v) { return 0.5 + 0.5 * std::sin(2 * Pi * 8 * (u + v)); }},
      {"granite", [&](double u, double v) { return std::pow(grain.fractal(u, v, 32, 4), 2.5) * 1.6; }},
  };
  const std::pair<const char*, ColourPattern> textures[] = {
      {"marble", [&](double u, double v) {
         const double t = 0.5 + 0.5 * std::sin(2 * Pi * (2 * u + 3 * noise.fractal(u, v, 4, 5)));
         return mix({0.25, 0.27, 0.32}, {0.93, 0.92, 0.9}, std::pow(t, 0.6));
       }},
      {"wood", [&](double u, double v) {
         // The noise bends the rings. Because 8 × v steps by a whole number over the tile, the
         // fractional ring position matches at the top and bottom edges.
         const double ring = 8 * (v + 0.15 * noise.fractal(u, v, 2, 3)) + 0.2 * noise.fractal(u, v, 16, 2);
         const double t = ring - std::floor(ring);
         return mix({0.45, 0.27, 0.12}, {0.78, 0.56, 0.33}, t);
       }},
      {"sky", [&](double u, double v) {
         // Scaling by 1.6 can push the weight past 1, where mix clamps it to the white end.
         return mix({0.25, 0.5, 0.9}, {0.97, 0.97, 1.0}, std::pow(noise.fractal(u, v, 4, 5), 1.8) * 1.6);
       }},
      {"rust", [&](double u, double v) {
         const double n = noise.fractal(u, v, 8, 5);
         return mix(mix({0.35, 0.15, 0.07}, {0.7, 0.35, 0.12}, n), {0.55, 0.5, 0.45}, grain.fractal(u, v, 32, 2) - 0.3);
       }},
      {"leaves", [&](double u, double v) {
         const double n = noise.fractal(u, v, 16, 4);
         return mix({0.1, 0.3, 0.08}, {0.5, 0.75, 0.2}, n * n * 1.5);
       }},
      {"water", [&](double u, double v) {
         const double w = 0.5 + 0.5 * std::sin(2 * Pi * (3 * v + 2 * noise.fractal(u, v, 4, 4)));
         return mix({0.05, 0.25, 0.45}, {0.4, 0.75, 0.9}, w);
       }},
      {"sand", [&](double u, double v) {
         return mix({0.76, 0.65, 0.45}, {0.95, 0.87, 0.68}, grain.fractal(u, v, 64, 3));
       }},
      {"fabric", [&](double u, double v) {
         const double a = 0.5 + 0.5 * std::sin(2 * Pi * 48 * u), b = 0.5 + 0.5 * std::sin(2 * Pi * 48 * v);
         return mix({0.55, 0.08, 0.12}, {0.85, 0.35, 0.3}, 0.5 * (a + b) * (0.7 + 0.3 * noise.fractal(u, v, 8, 2)));
       }},
  };

  bool ok = true;
  // Each name becomes the file name inside tiles/.
  for (const auto& [name, f] : tiles)
    ok &= writeGrey(out.filePath(QStringLiteral("tiles/%1.jpg").arg(QLatin1String(name))), f);
  for (const auto& [name, f] : textures)
    ok &= writeColour(out.filePath(QStringLiteral("textures/%1.jpg").arg(QLatin1String(name))), f);
  ok &= writeBrushesAndPalettes(out.filePath(QStringLiteral("userdef")));
  if (!ok) std::fprintf(stderr, "make_starter_set: could not write every file\n");
  // Exit code 0 only if every image, brush and palette was written.
  return ok ? 0 : 1;
}
