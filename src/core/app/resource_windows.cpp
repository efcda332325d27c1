/*
 * Implements the window models without widgets. A picture window loads the readable *.jpg files of
 * the workspace's tile or texture folder once, keeps a selection, and on close turns the chosen
 * picture into the workspace's BackgroundTile or TextureImage. The palette settings model lists
 * the user files of kind 66 and edits the workspace palette directly. Its track row r stands for
 * entry 255 - r. The palette editor holds its own copy of 256 colour values and maps box positions
 * onto a 16 x 16 grid of 24-pixel cells.
 */
#include "app/resource_windows.h"

#include <QDir>

#include <algorithm>

#include "app/workspace.h"
#include "files/user_files.h"
#include "paint/tile_pictures.h"

namespace q24 {

// --- picture windows -----------------------------------------------------------

std::array<QString, 3> PictureWindowModel::labels() const {
  // When the preview is hidden or the selection is off the list, the labels read width 0, height 0
  // and index -1.
  if (!previewShown_ || selected_ < 0 || selected_ >= static_cast<int>(thumbnails_.size()))
    return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("-1")};
  const QImage& p = thumbnails_[selected_].picture;
  return {QString::number(p.width()), QString::number(p.height()), QString::number(selected_)};
}

bool PictureWindowModel::pictureExists() const {
  return kind_ == Kind::Tile ? !ws_.BackgroundTile.empty() : !ws_.TextureImage.empty();
}

void PictureWindowModel::releasePicture() {
  if (kind_ == Kind::Tile)
    ws_.BackgroundTile = Plane8();
  else
    ws_.TextureImage = Plane24();
}

QString PictureWindowModel::folder() const {
  return kind_ == Kind::Tile ? ws_.directories.Tiles : ws_.directories.Textures;
}

void PictureWindowModel::activate() {
  // The list is read only on the first activation; later ones keep it even if the folder's
  // contents changed.
  if (!loadedOnce_) reload();
  // After a close that left no picture, pictureExists is false, so the preview stays blank even
  // though the selection may still be valid.
  previewShown_ = pictureExists() && selected_ >= 0 &&
                  selected_ < static_cast<int>(thumbnails_.size());
  loadedOnce_ = true;
}

void PictureWindowModel::reload() {
  clear();
  thumbnails_.clear();
  const QString dir = folder();
  QStringList files;
  // An empty folder path or a folder that does not exist leaves the file list empty.
  if (!dir.isEmpty() && QDir(dir).exists())
    files = QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Readable, QDir::Name);
  if (files.isEmpty()) {
    // The list stays empty, and because activate still sets loadedOnce_, later activations do not
    // retry.
    ws_.ShowMessageBox(0);
    return;
  }
  for (const QString& name : files) {
    const QString path = QDir(dir).filePath(name);
    QImage picture = loadPictureFile(path);
    // Undecodable files are skipped, so thumbnail indices can differ from positions in the file
    // list.
    if (!picture.isNull()) thumbnails_.push_back({path, std::move(picture)});
  }
}

void PictureWindowModel::clear() {
  selected_ = -1;
  if (pictureExists()) releasePicture();
  previewShown_ = false;
}

void PictureWindowModel::select(int index) {
  if (index < 0 || index >= static_cast<int>(thumbnails_.size())) return;
  selected_ = index;
  previewShown_ = true;
}

void PictureWindowModel::close() {
  // The old picture goes first, so a close with no valid selection leaves the workspace without
  // one.
  releasePicture();
  if (selected_ >= 0 && selected_ < static_cast<int>(thumbnails_.size())) {
    const QImage& picture = thumbnails_[selected_].picture;
    if (kind_ == Kind::Tile)
      ws_.BackgroundTile = tileFromPicture(picture);
    else
      ws_.TextureImage = textureFromPicture(picture);
  }
  // Only the tile window touches the mask flag; the texture window leaves it alone.
  if (kind_ == Kind::Tile) ws_.setMaskTileEnabled(!ws_.BackgroundTile.empty());
}

void PictureWindowModel::releaseAll() {
  clear();
  thumbnails_.clear();
}

// --- palette settings --------------------------------------------------------------

PaletteSettingsModel::PaletteSettingsModel(Workspace& ws) : ws_(ws) {
  // Each opening starts with linear fall, whatever was chosen last time.
  ws_.paletteFall = GradientPalette::Fall::Linear;
  // Code 66 is the kind under which Workspace registers the palette's file body.
  if (const UserFileKind* kind = userFileKindByCode(66))
    for (const QString& path : ws_.userFiles().of(*kind)) {
      paths_ << path;
      // With false, only the row text is taken from the file; listClick reads it again with true
      // so that it replaces the palette.
      rows_ << ws_.ReadUserFile(path, false);
    }
  // A stored index past the end of the list, for example after files vanished, neither resets the
  // palette nor selects a row.
  if (ws_.PaletteFileIndex < 0)
    ws_.PaletteDefaults();
  else if (ws_.PaletteFileIndex < rows_.size())
    selectedRow_ = ws_.PaletteFileIndex;
  setTrack(127);
  // The colour shown at opening is entry 127's, while the track stands for 128.
  swatch_ = ws_.palette.entries[127];
}

std::array<QString, 3> PaletteSettingsModel::labels() const {
  return {QString::number(swatch_.red()), QString::number(swatch_.green()),
          QString::number(swatch_.blue())};
}

bool PaletteSettingsModel::quadraticFall() const {
  return ws_.paletteFall == GradientPalette::Fall::Quadratic;
}

void PaletteSettingsModel::setQuadraticFall(bool quadratic) {
  ws_.paletteFall = quadratic ? GradientPalette::Fall::Quadratic : GradientPalette::Fall::Linear;
}

// Row 0 at the top shows entry 255 and row 255 shows entry 0.
void PaletteSettingsModel::showTrack() { swatch_ = ws_.palette.entries[255 - track_]; }

void PaletteSettingsModel::setTrack(int position) {
  track_ = std::clamp(position, 0, 255);
  showTrack();
}

// For example, index 300 clamps to 255, which puts the track at row 0.
void PaletteSettingsModel::setEntryIndex(int index) { setTrack(255 - std::clamp(index, 0, 255)); }

void PaletteSettingsModel::applyColor(const ColorRecord& color) {
  swatch_ = color;
  // The entry is the one the track stands for, and it is spread using the current fall.
  ws_.setPaletteEntry(entryIndex(), color.value, true);
}

void PaletteSettingsModel::listClick(int row) {
  if (row < 0 || row >= paths_.size()) return;
  // The row is selected before reading, so it stays selected even if the read changes nothing.
  selectedRow_ = row;
  ws_.ReadUserFile(paths_[row], true);
  showTrack();
}

bool PaletteSettingsModel::savePalette() { return ws_.openUserSave(66); }

void PaletteSettingsModel::defaults() {
  ws_.PaletteDefaults();
  // With no row selected, a later OK does not confirm any file.
  selectedRow_ = -1;
  showTrack();
}

void PaletteSettingsModel::ok() {
  // Without a selection, PaletteFileIndex keeps its earlier value, which may be -1 and so reset
  // the palette at the next opening.
  if (selectedRow_ >= 0) ws_.PaletteFileIndex = selectedRow_;
}

void PaletteSettingsModel::applyEdited(const std::array<uint32_t, 256>& values) {
  // Each value passes through setPaletteEntry, which drops bits above 24; no entry is spread.
  for (int i = 0; i < 256; ++i) ws_.setPaletteEntry(i, values[i], false);
  showTrack();
}

// --- palette editor ------------------------------------------------------------------

QRect PaletteEditModel::cellRect(int entry) {
  const int column = entry % 16, row = entry / 16;
  // Entry 17 is column 1, row 1, so its cell runs from (25, 25) to (49, 49).
  return QRect(QPoint(1 + Cell * column, 1 + Cell * row), QPoint(25 + Cell * column, 25 + Cell * row));
}

void PaletteEditModel::click(int x, int y) {
  // For example, x = 400 gives column 16, which clamps to 15; the clamp only bounds the result,
  // and the next line still rejects negative positions.
  const int column = std::clamp(x / Cell, 0, 15), row = std::clamp(y / Cell, 0, 15);
  // A press left of or above the box leaves the selection as it was.
  if (x < 0 || y < 0) return;
  selected_ = column + 16 * row;
}

// selected_ stays within 0..255 because click clamps both the column and the row.
void PaletteEditModel::setSelectedColor(uint32_t colorRef) { values_[selected_] = colorRef & 0xFFFFFF; }

QString PaletteEditModel::indexLabel() const {
  return QStringLiteral("Color index: %1").arg(selected_);
}

QString PaletteEditModel::colorLabel() const {
  const ColorRecord c = ColorRecord::fromColorRef(values_[selected_]);
  return QStringLiteral("RGB: %1, %2, %3").arg(c.red()).arg(c.green()).arg(c.blue());
}

}  // namespace q24
