#pragma once
// What the background-tile, texture and palette windows do, without their
// widgets: the thumbnail lists and selections of the two picture windows,
// which live as long as the workspace, and the palette settings and palette
// editor windows, which are made anew at each opening.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "base/color_record.h"

namespace q24 {

class Workspace;

// TBackForm (tiles) and TTextureForm (textures).
class PictureWindowModel {
 public:
  enum class Kind { Tile, Texture };
  struct Thumbnail {
    QString path;
    QImage picture;  // kept at full size
  };

  PictureWindowModel(Workspace& ws, Kind kind) : ws_(ws), kind_(kind) {}

  Kind kind() const { return kind_; }
  const std::vector<Thumbnail>& thumbnails() const { return thumbnails_; }
  int selected() const { return selected_; }
  bool loadedOnce() const { return loadedOnce_; }
  // Whether the preview shows the selected thumbnail (else it is blank).
  bool previewShown() const { return previewShown_; }
  // The texts of Width_lab, Height_lab and Index_lab.
  std::array<QString, 3> labels() const;

  // Every time the window is shown: the first time the thumbnails are
  // loaded; then the selection is shown when the window's picture exists.
  void activate();
  // Releases the picture, empties the list and loads every *.jpg of the
  // folder; message 0 when there is none or the folder is missing. Files
  // that cannot be decoded are left out.
  void reload();
  // Deselects and releases the picture.
  void clear();
  // A click on a thumbnail; out-of-range positions are ignored.
  void select(int index);
  // "OK" or the window frame: the selection becomes the picture, or there is
  // none. The tile window enables "Mask image with background tile" exactly
  // when it leaves a tile.
  void close();
  // At program end: the picture is released and the list emptied.
  void releaseAll();

 private:
  bool pictureExists() const;
  void releasePicture();
  QString folder() const;

  Workspace& ws_;
  Kind kind_;
  std::vector<Thumbnail> thumbnails_;
  int selected_ = -1;
  bool loadedOnce_ = false;
  bool previewShown_ = false;
};

// TGradientForm, "Palette Settings...". Made when the window opens; every
// change applies to the workspace's palette at once.
class PaletteSettingsModel {
 public:
  // The opening steps: the list of palette files, the reset of the palette
  // unless a file was confirmed, the track at 127 and the colour of entry 127.
  explicit PaletteSettingsModel(Workspace& ws);

  // Descriptions of the .QPL files, and their paths.
  const QStringList& rows() const { return rows_; }
  const QStringList& paths() const { return paths_; }
  int selectedRow() const { return selectedRow_; }
  int trackPosition() const { return track_; }
  // The spin box: the entry the track stands for.
  int entryIndex() const { return 255 - track_; }
  // The colour of the swatch and the HSV box.
  const ColorRecord& swatch() const { return swatch_; }
  // The texts after "R:", "G:" and "B:".
  std::array<QString, 3> labels() const;
  bool quadraticFall() const;
  void setQuadraticFall(bool quadratic);

  // Track moved to a bar row (0..255, clamped).
  void setTrack(int position);
  // Spin box changed to an entry (0..255, clamped).
  void setEntryIndex(int index);
  // Mouse press on the bar at row y.
  void pressBar(int y) { setTrack(y); }
  // The colour dialog's OK on the swatch, or a double-click on the HSV box:
  // the entry of the spin box takes the colour and is spread.
  void applyColor(const ColorRecord& color);
  // A click on a list row: the file replaces the palette (a missing file
  // leaves it as it is).
  void listClick(int row);
  // "Save Palette": the save dialog for palette files; true when it saved.
  bool savePalette();
  // "Default".
  void defaults();
  // "OK": a selected row becomes the confirmed palette file.
  void ok();
  // "Edit Palette" closed with OK: the 256 colour values, not spread.
  void applyEdited(const std::array<uint32_t, 256>& values);

 private:
  void showTrack();

  Workspace& ws_;
  QStringList rows_, paths_;
  int selectedRow_ = -1;
  int track_ = 127;
  ColorRecord swatch_;
};

// TPaletteForm, "Edit Palette": a 16 x 16 grid of cells 24 pixels apart
// over a working copy of the colour values.
class PaletteEditModel {
 public:
  static constexpr int Cell = 24;
  static constexpr int BoxSize = 390;

  explicit PaletteEditModel(const std::array<uint32_t, 256>& values) : values_(values) {}

  const std::array<uint32_t, 256>& values() const { return values_; }
  int selected() const { return selected_; }
  // Cell of entry j, from (1 + 24 column, 1 + 24 row) to (25 + ..., 25 + ...)
  // inclusive; the selection frame is the selected entry's cell.
  static QRect cellRect(int entry);
  QRect frame() const { return cellRect(selected_); }
  // Selects the cell under a box position; positions past the grid select
  // its last column or row.
  void click(int x, int y);
  // The colour dialog's OK on the selected entry (a COLORREF).
  void setSelectedColor(uint32_t colorRef);
  // "Color index: N" and "RGB: r, g, b".
  QString indexLabel() const;
  QString colorLabel() const;

 private:
  std::array<uint32_t, 256> values_;
  int selected_ = 0;
};

}  // namespace q24
