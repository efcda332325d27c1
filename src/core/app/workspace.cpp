/*
 * Builds the workspace object, which combines the QObject signals with the ResourceHost and
 * ViewRouter bases. The constructor makes the stroke engine, sets the initial status panels, and
 * registers how user files of kinds 99 and 66 turn brush settings and the palette into blocks and
 * back. firstShow runs the start-up sequence once: defaults, stored settings, action defaults,
 * file lists, plugins and undo rings, then it may open a file. requestClose asks message 1, then
 * saves the settings, releases both picture windows and closes the documents. The status and
 * caption setters report changes through signals.
 */
#include "app/workspace.h"

#include <algorithm>

#include "files/settings_store.h"
#include "platform/ipl/ipl.h"

namespace q24 {

Workspace::Workspace(Port& port, QObject* parent)
    : QObject(parent), ResourceHost(*this), port_(port) {
  // The engine is built before anything else that may start a stroke, using the workspace's random
  // source.
  makeEngine(random);
  status_ = {QStringLiteral("Quirinova_24 running...."),
             QStringLiteral("X =  Y ="),
             QString(),
             QStringLiteral("Contour: OFF"),
             QStringLiteral("Restrict: 0"),
             QStringLiteral("Free Hand")};
  // A brush file stores both the brush and the brush-type settings.
  userFileBodies[userFileKindIndex(*userFileKindByCode(99))] = {
      [this] { return brushFileBlocks(brush, brushTypes); },
      [this](const std::vector<std::vector<uint8_t>>& blocks) { loadBrushFileBlocks(blocks, brush, brushTypes); }};
  userFileBodies[userFileKindIndex(*userFileKindByCode(66))] = {
      [this] { return std::vector<std::vector<uint8_t>>{palette.fileBody()}; },
      [this](const std::vector<std::vector<uint8_t>>& blocks) {
        // A palette file body is read only when exactly one block comes back; any other count
        // leaves the palette alone.
        if (blocks.size() == 1) palette.loadFileBody(blocks[0]);
      }};
  // The palette gets defaults here, and firstShow sets them again before loading the stored
  // settings.
  PaletteDefaults();
  makeModules();
}

Workspace::~Workspace() = default;

// --- start and stop ---------------------------------------------------------

void Workspace::firstShow(const QString& openFile) {
  // A second call does nothing.
  if (started_) return;
  // The document table starts empty.
  resetTable();
  luminance = {0.11, 0.59, 0.3};
  setCaption();
  // The remembered values of the dialogs start from their defaults.
  restrictions = RestrictionSettings{};
  shadow = ShadowSettings{};
  brush = BrushSettings{};
  brushTypes = BrushTypeSettings{};
  bump = BumpSettings{};
  resetSelectionSettings();
  resetImageMenuSettings();
  foreground = ColorRecord::fromRgb(255, 255, 255);
  background = ColorRecord::fromRgb(0, 0, 0);
  channelColors = {ColorRecord::fromRgb(255, 255, 255), ColorRecord::fromRgb(0, 0, 0),
                   ColorRecord::fromRgb(255, 255, 255)};
  // The random source is seeded from the clock at every start.
  random.seedFromClock();
  PaletteDefaults();
  // The stored settings load after the defaults, so they override them.
  loadSettings();
  // The actions' defaults come after the stored settings: some take the
  // colours current at start-up.
  resetActions();
  RebuildUserFileLists();
  ScanPlugins(ImagePlugin);
  ScanPlugins(VideoPlugin);
  // Each undo ring restarts its stroke counter under the undo settings just loaded.
  for (UndoRing& r : rings_) r.resetStrokeCounter(undo);
  const ipl::LibVersion v = ipl::libVersion();
  // For example, major 2 and minor 5 give 2.5.
  versionNumber = v.major + v.minor * 0.1;
  selectAction(0);
  // started_ is set before the file opens, so opening runs on a started workspace.
  started_ = true;
  emit uiStateChanged();
  if (!openFile.isEmpty()) openImageFile(openFile);
}

bool Workspace::requestClose() {
  // If message 1 is declined, or cannot be found, the close is refused and nothing is saved.
  if (!ShowMessageBox(1)) return false;
  saveSettings();
  tileWindow.releaseAll();
  textureWindow.releaseAll();
  CloseAllDocuments();
  return true;
}

void Workspace::loadSettings() {
  SettingsStore store;
  store.load(*this);
  // Undo values from the store are brought into range before use.
  undo.clamp();
  setStatus(4, QStringLiteral("Restrict: %1").arg(restrictions.index));
  emit recentFilesChanged();
  emit uiStateChanged();
}

bool Workspace::saveSettings() {
  SettingsStore store;
  const WriteStatus written = store.save(*this);
  // A failed write is reported with its path and reason; the caller gets only the ok flag.
  if (!written) reportSaveError(saveErrorText(SettingsStore::filePath(), written));
  return written.ok;
}

// --- messages and progress --------------------------------------------------

bool Workspace::ShowMessageBox(int number, int width, int height) {
  // An unknown message number returns false without showing anything.
  const std::optional<Message> m = findMessage(number, width, height);
  if (!m) return false;
  return port_.showMessage(*m);
}

bool Workspace::ReportProgress(int row, int rows) {
  if (row == 0) {
    // Row 0 starts a new run: it discards any pending Esc, saves status panel 0 and starts the
    // clock.
    port_.escapePressed();  // an Esc still held from before does not count
    progressSavedText_ = status_[0];
    progressClock_.start();
  }
  // The 64-bit product avoids overflow in row * 100; for example, row 37 of 200 gives 18. A zero
  // row count counts as finished.
  int percent = rows > 0 ? static_cast<int>(static_cast<int64_t>(row) * 100 / rows) : 100;
  const int seconds = progressClock_.isValid() ? static_cast<int>(progressClock_.elapsed() / 1000) : 0;
  setStatus(0, QStringLiteral("Working ... %1 %    %2 sec").arg(percent).arg(seconds));
  bool stop = false;
  if (port_.escapePressed()) {
    RefreshView();
    stop = true;
    // Stopping forces 100, so the saved status text comes back and the bar hides.
    percent = 100;
  }
  if (percent >= 100) {
    setStatus(0, progressSavedText_);
    // -1 tells the listeners to hide the progress display.
    emit progressChanged(-1);
  } else {
    emit progressChanged(percent);
  }
  return stop;
}

// --- status and caption -------------------------------------------------------

void Workspace::setStatus(int panel, const QString& text) {
  // Out-of-range panels and unchanged text send no signal.
  if (panel < 0 || panel >= StatusPanelCount || status_[panel] == text) return;
  status_[panel] = text;
  emit statusChanged(panel, text);
}

QString Workspace::caption() const { return caption_; }

void Workspace::setCaption() {
  const ImageDocument* d = CurrentDocument();
  caption_ = d ? QString::fromLatin1(TitleText) + QStringLiteral(" - ") + d->FileName
               : QString::fromLatin1(TitleText);
  emit captionChanged(caption_);
}

// --- colours --------------------------------------------------------------------

void Workspace::setForeground(const ColorRecord& c) {
  foreground = c;
  emit uiStateChanged();
}

void Workspace::setBackground(const ColorRecord& c) {
  background = c;
  emit uiStateChanged();
}

void Workspace::reverseColors() {
  std::swap(foreground, background);
  emit uiStateChanged();
}

void Workspace::acceptPreferences(const PreferenceValues& v) {
  directories.ImageUser = v.userFolder;
  directories.TutorHtml = v.tutorialFolder;
  saveDialogPreview = v.saveDialogPreview;
  // Any other GIF version string keeps the previous setting.
  if (v.gifVersion == QLatin1String("GIF89a") || v.gifVersion == QLatin1String("GIF87a"))
    formatPreferences.GIF_Version = v.gifVersion;
  // Each value is clamped into its range, for example 15 undo buffers becomes 10.
  formatPreferences.BMP_Version = std::clamp(v.bmpVersion, 0, 3);
  formatPreferences.PCX_Version = std::clamp(v.pcxVersion, 1, 5);
  undo.MaxBuff = std::clamp(v.maxBuff, 1, 10);
  undo.MaxStrokes = std::clamp(v.maxStrokes, 1, 999);
  undo.BufferType = std::clamp(v.bufferType, 0, 2);
  RUF_Value = std::clamp(v.rufValue, 1, 10);
  undoSettingsChanged();
  // The folder button stores its choice at once: compare with what the
  // lists were read from, not with the folder before OK.
  userFolderMayHaveChanged();
}

void Workspace::undoSettingsChanged() {
  // The values are clamped before each ring is refitted to MaxBuff.
  undo.clamp();
  for (UndoRing& ring : rings_) ring.refit(undo.MaxBuff);
  emit uiStateChanged();
}

// --- settings reset --------------------------------------------------------------------

void Workspace::resetAllSettings() {
  // A copy is taken so three brush values survive the reset.
  const BrushSettings kept = brush;
  brush = BrushSettings{};
  // Thickness, PointNumber and Spacing keep their values.
  brush.Thickness = kept.Thickness;
  brush.PointNumber = kept.PointNumber;
  brush.Spacing = kept.Spacing;
  brushTypes = BrushTypeSettings{};
  bump = BumpSettings{};
  restrictions = RestrictionSettings{};
  channels = ChannelSettings{};
  channelColors = {ColorRecord::fromRgb(255, 255, 255), ColorRecord::fromRgb(0, 0, 0),
                   ColorRecord::fromRgb(255, 255, 255)};
  // The derived brush and bump values are recomputed from the reset fields.
  deriveBrushValues();
  setStatus(4, QStringLiteral("Restrict: %1").arg(restrictions.index));
  marks_.pageTabs = true;
  emit uiStateChanged();
}

void Workspace::deriveBrushValues() {
  // FallFact is a percentage, so 50 gives a FallFactor of 0.5.
  brush.FallFactor = brush.FallFact * 0.01;
  // Any one of blur, median or close turns the filter on.
  brush.FilterOn = (brush.Blur || brush.Median || brush.Close) ? 1 : 0;
  // Any bump offset selects mode 0; no offset selects mode 2.
  bumpMode = (bump.X_offset != 0 || bump.Y_offset != 0) ? 0 : 2;
}

void Workspace::forgetPicture(int slot) {
  if (slot >= 0) pictureGone(slot);
}

}  // namespace q24
