#pragma once
// "12. Histogram": every channel remapped through a 256-entry look-up table,
// or equalised by the picture's histogram. Eleven operations are built in
// (three equalisations and eight tables); user tables live in ".LUT" files
// (a 30-byte description and 256 little-endian 32-bit entries) drawn in the
// "User defined LUT..." editor, whose logic is LutEditor below.
//
// The built-in tables are evaluated in x87 extended precision from exact
// integer terms times the stored double constant, then truncated: plain
// double arithmetic lands on the other side of an integer for some inputs.

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "platform/ipl/ipl.h"

namespace q24 {

inline constexpr int HistoPredefinedCount = 11;
inline constexpr int HistoUserOperation = 999;
inline constexpr int LutUserFileKind = 44;
inline constexpr int LutBodySize = 1024;

inline constexpr const char* HistoPredefinedNames[HistoPredefinedCount] = {
    "Eq. luminance", "Eq. channels",     "Eq. average",     "Low +",         "High +",      "Logarithm",
    "Low+ High-",    "Low- High+",       "Stretch middle",  "Stretch lo/hi", "Group colors",
};

using LutTable = std::array<int, 256>;

// The table of predefined rows 3..10 (`grouping` is read by row 10, where 0
// counts as 1); the identity for any other row.
LutTable predefinedLut(int row, int grouping);

// The ".LUT" body and back; a short body leaves the entries it lacks.
std::vector<uint8_t> lutFileBody(const LutTable& lut);
void readLutFileBody(LutTable& lut, std::span<const uint8_t> body);

// Counts per bin of the three channels and the luminance curve, the
// midpoint of the three counts of each bin (not a histogram of luminance).
struct HistogramCounts {
  LutTable red{}, green{}, blue{}, luminance{};
};
HistogramCounts countHistogram(const Plane24& plane);

// What the panel sets (TMenuHisto).
struct HistoSettings {
  int seriesShown[4] = {1, 1, 1, 1};  // red, green, blue, luminance
  int userMode = 0;
  int predefinedIndex = 0;
  int userIndex = 0;
  int groupingInterval = 2;
};

extern const ParamDecl HistoParameters[8];
inline constexpr int HistoUserModeRow = 4;
inline constexpr int HistoUserListRow = 6;

class HistogramAction final : public ActionModule {
 public:
  explicit HistogramAction(Workspace& ws);

  HistoSettings settings;
  LutTable userLut{};

  ParamBlock parameters() override { return {HistoParameters, &settings}; }
  void reset() override;
  void parameterChanged(const ParamDecl& p) override;
  bool controlShown(const ParamDecl& p) const override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;
  void selected() override;

  // Puts the records and the channel triple in the state operation `op`
  // needs (0..10, or 999 for the user table).
  void selectLutOperation(int op);
  int operation() const { return operation_; }
  // The table every channel goes through for operations 2..10 and 999.
  const LutTable& commonTable() const { return common_; }
  // Source into destination, both limited to the same region.
  void processRegion(ipl::Image& dst, const ipl::Image& src) const;

  // Counts the current document's Backup now; nothing without a picture.
  void refreshHistogram();
  // A count made elsewhere (on a worker thread) becomes the histogram.
  void takeHistogram(const HistogramCounts& counts);
  const HistogramCounts& histogram() const { return counts_; }

  QStringList userFiles() const;
  Workspace& workspace() { return ws_; }

 private:
  struct Records;
  std::shared_ptr<Records> records() const;

  HistogramCounts counts_;
  LutTable common_{};
  int operation_ = 0;
};

std::unique_ptr<ActionModule> makeHistogramAction(Workspace& ws);

// The logic of the "User defined LUT..." editor. Its chart maps screen
// columns and rows to values linearly; drawing takes screen coordinates.
class LutEditor {
 public:
  enum Button { Default, ClearAll, ClearLeft, ClearRight, Invert };
  // The chart's plot area on the screen and the values at its edges.
  struct Axes {
    int left = 0, top = 0, width = 256, height = 256;
    double xMin = 0, xMax = 255, yMin = 0, yMax = 255;
    double xValue(int column) const;
    double yValue(int row) const;
  };

  explicit LutEditor(HistogramAction& action);
  std::array<double, 256> points{};
  Axes axes;

  // A row of the file list: its contents into the user table and the points.
  QString chooseFile(int row);
  // A right- or middle-button drag from (sx, sy) to (ex, ey).
  void drawLine(int sx, int sy, int ex, int ey);
  void press(Button b);
  // "OK" and "Save": the points, truncated, become the user table.
  void takePoints();

 private:
  HistogramAction& action_;
};

}  // namespace q24
