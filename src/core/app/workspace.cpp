#include "app/workspace.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "app/commands.h"
#include "document/document_planes.h"
#include "files/paths.h"
#include "files/codecs.h"
#include "files/settings_store.h"
#include "paint/channel_effects.h"
#include "paint/pixel_step.h"
#include "paint/restrictions.h"
#include "platform/ipl/ipl.h"

namespace q24 {

namespace {


// A blank picture of the given size and colour; empty on failure.
Plane24 blankPicture(int width, int height, const ColorRecord& color) {
  try {
    Plane24 p(width, height);
    fillColor(p, color.blue(), color.green(), color.red());
    return p;
  } catch (const std::bad_alloc&) {
  } catch (const std::invalid_argument&) {
  }
  return {};
}

}  // namespace

// The stroke engine works on the document it was pressed on, even if
// another one becomes current before the release.
class Workspace::EngineHost final : public StrokeHost {
 public:
  explicit EngineHost(Workspace& ws) : ws_(ws) {}
  void strokeRule() override { ws_.strokeRule(); }
  void RestoreImage() override {
    if (ImageDocument* d = document()) d->ImageBitmap.copyFrom(d->BackupBitmap);
  }
  void CommitImage() override {
    if (ImageDocument* d = document()) d->BackupBitmap.copyFrom(d->ImageBitmap);
  }
  void RefreshView(const PlaneRect& r) override {
    if (document() && !r.empty())
      emit ws_.viewInvalidated(ws_.strokeSlot_, QRect(r.left, r.top, r.width(), r.height()));
  }
  void previewChanged() override {
    if (ws_.strokeSlot_ >= 0) emit ws_.previewChanged(ws_.strokeSlot_);
  }

 private:
  ImageDocument* document() {
    const int slot = ws_.strokeSlot_;
    if (slot < 0 || slot >= MaxDocuments || !ws_.docs_[slot].hasImage()) return nullptr;
    return &ws_.docs_[slot];
  }
  Workspace& ws_;
};

Workspace::Workspace(Port& port, QObject* parent)
    : QObject(parent),
      port_(port),
      engineHost_(std::make_unique<EngineHost>(*this)),
      engine_(std::make_unique<PaintEngine>(*engineHost_, random)) {
  status_ = {QStringLiteral("Quirinova_24 running...."),
             QStringLiteral("X =  Y ="),
             QString(),
             QStringLiteral("Contour: OFF"),
             QStringLiteral("Restrict: 0"),
             QStringLiteral("Free Hand")};
  for (const PopupMenuEntry& m : popupMenus())
    popupChecked_[static_cast<int>(m.menu)] = m.checkedAtStart;
  for (int i = 0; i < MaxDocuments; ++i) docs_[i] = ImageDocument{};
  // Brush files hold the two brush blocks as they are in memory.
  userFileBodies[userFileKindIndex(*userFileKindByCode(99))] = {
      [this] {
        const auto* b = reinterpret_cast<const uint8_t*>(&brush);
        const auto* t = reinterpret_cast<const uint8_t*>(&brushTypes);
        return std::vector<std::vector<uint8_t>>{{b, b + sizeof brush}, {t, t + sizeof brushTypes}};
      },
      [this](const std::vector<std::vector<uint8_t>>& blocks) {
        if (blocks.size() != 2 || blocks[0].size() != sizeof brush || blocks[1].size() != sizeof brushTypes)
          return;
        std::memcpy(&brush, blocks[0].data(), sizeof brush);
        std::memcpy(&brushTypes, blocks[1].data(), sizeof brushTypes);
      }};
  userFileBodies[userFileKindIndex(*userFileKindByCode(66))] = {
      [this] { return std::vector<std::vector<uint8_t>>{palette.fileBody()}; },
      [this](const std::vector<std::vector<uint8_t>>& blocks) {
        if (blocks.size() == 1) palette.loadFileBody(blocks[0]);
      }};
  PaletteDefaults();
}

Workspace::~Workspace() = default;

// --- start and stop ---------------------------------------------------------

void Workspace::firstShow(const QString& openFile) {
  if (started_) return;
  // The document table starts empty.
  for (ImageDocument& d : docs_) d = ImageDocument{};
  current_ = -1;
  count_ = 0;
  untitledCounter_ = 1;
  pages_.clear();
  currentPopup_ = PopupMenu::PMenu12;
  viewHasPopup_ = true;
  ApplyAllowed = true;
  diadicAllowed_ = true;
  lastAction_ = -1;
  actionListTag_ = 0;
  actionBookPage_ = 0;
  clone_.unset();
  marker_ = {};
  resetParameters(draw, DrawParameters);
  luminance = {0.11, 0.59, 0.3};
  CurrentActionKind = 8;
  setCaption();
  // The remembered values of the dialogs start from their defaults.
  restrictions = RestrictionSettings{};
  shadow = ShadowSettings{};
  brush = BrushSettings{};
  brushTypes = BrushTypeSettings{};
  bump = BumpSettings{};
  foreground = ColorRecord::fromRgb(255, 255, 255);
  background = ColorRecord::fromRgb(0, 0, 0);
  channelColors = {ColorRecord::fromRgb(255, 255, 255), ColorRecord::fromRgb(0, 0, 0),
                   ColorRecord::fromRgb(255, 255, 255)};
  random.seedFromClock();
  PaletteDefaults();
  loadSettings();
  RebuildUserFileLists();
  for (UndoRing& r : rings_) r.resetStrokeCounter(undo);
  // Looking for scanners can take seconds: done meanwhile, so that Acquire
  // rarely waits for it.
  scanner_.startLookup();
  const ipl::LibVersion v = ipl::libVersion();
  versionNumber = v.major + v.minor * 0.1;
  selectAction(0);
  started_ = true;
  emit uiStateChanged();
  if (!openFile.isEmpty()) openImageFile(openFile);
}

bool Workspace::requestClose() {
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
  undo.clamp();
  setStatus(4, QStringLiteral("Restrict: %1").arg(restrictions.index));
  emit recentFilesChanged();
  emit uiStateChanged();
}

void Workspace::saveSettings() {
  SettingsStore store;
  store.save(*this);
}

// --- messages and progress --------------------------------------------------

bool Workspace::ShowMessageBox(int number, int width, int height) {
  const std::optional<Message> m = findMessage(number, width, height);
  if (!m) return false;
  return port_.showMessage(*m);
}

bool Workspace::ReportProgress(int row, int rows) {
  if (row == 0) {
    port_.escapePressed();  // an Esc still held from before does not count
    progressSavedText_ = status_[0];
    progressClock_.start();
  }
  int percent = rows > 0 ? static_cast<int>(static_cast<int64_t>(row) * 100 / rows) : 100;
  const int seconds = progressClock_.isValid() ? static_cast<int>(progressClock_.elapsed() / 1000) : 0;
  setStatus(0, QStringLiteral("Working ... %1 %    %2 sec").arg(percent).arg(seconds));
  bool stop = false;
  if (port_.escapePressed()) {
    RefreshView();
    stop = true;
    percent = 100;
  }
  if (percent >= 100) {
    setStatus(0, progressSavedText_);
    emit progressChanged(-1);
  } else {
    emit progressChanged(percent);
  }
  return stop;
}

// --- status and caption -------------------------------------------------------

void Workspace::setStatus(int panel, const QString& text) {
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

// --- documents --------------------------------------------------------------------

int Workspace::firstFreeSlot() const {
  for (int i = 0; i < MaxDocuments; ++i)
    if (docs_[i].IsFree) return i;
  return -1;
}

bool Workspace::CreateDocumentPage(const QString& name) {
  const int slot = firstFreeSlot();
  if (slot < 0) {
    setStatus(0, QStringLiteral("All %1 image slots are in use: close an image first").arg(MaxDocuments));
    return false;
  }
  ImageDocument& d = docs_[slot];
  d = ImageDocument{};
  d.FileName = name;
  d.pageName = QStringLiteral("Slika%1").arg(slot);
  d.IsFree = false;
  d.docked = true;
  d.centred = marks_.centerImage;
  d.ActionIndex = lastAction_;
  pages_.push_back(slot);
  notebookEnabled_ = true;
  current_ = slot;
  ++count_;
  emit documentCreated(slot);
  emit pagesChanged();
  return true;
}

void Workspace::clearPlanesAfterFill(ImageDocument& d) {
  d.MaskBitmap.fill(0);
  d.WorkMaskBitmap.fill(0);
  setStatus(3, QStringLiteral("Contour: OFF"));
  d.ContourHit = false;
  d.AutoBrushGrid = 1;
  d.ToolState = 0;
}

int Workspace::FillDocument(FillKind kind, const QString& name) {
  ImageDocument* d = CurrentDocument();
  if (!d) return -1;
  Plane24 picture;
  switch (kind) {
    case FillKind::Blank:
      picture = blankPicture(newImage.width, newImage.height, newImage.color);
      if (picture.empty()) return -2;
      break;
    case FillKind::File:
      if (const int result = readPictureFile(*d, name, picture); result < 0) return result;
      break;
    case FillKind::Scanner:
      if (const int result = scanPicture(picture); result < 0) return result;
      break;
  }
  abandonStrokeOn(current_);
  if (!buildDocumentPlanes(*d, std::move(picture))) return -2;
  clearPlanesAfterFill(*d);
  return 0;
}

int Workspace::readPictureFile(ImageDocument& d, const QString& name, Plane24& picture) {
  // GIF and TIFF files of several frames and every AVI open as sequences.
  const PictureFormat format = formatOfPath(name);
  const bool sequence = format == PictureFormat::Avi ||
                        ((format == PictureFormat::Gif || format == PictureFormat::Tiff) && countFrames(name) > 1);
  DecodeResult r = decodePictureFile(name, background, sequence, formatParams);
  if (r.status != DecodeStatus::Ok) return -1;
  formatParams = r.params;
  d.frames.clear();
  if (!sequence) {
    picture = std::move(r.frames.front().picture);
    return 0;
  }
  try {
    picture = r.frames.front().picture.clone();
  } catch (const std::bad_alloc&) {
    return -2;
  }
  d.frames.reserve(r.frames.size());
  for (DecodedFrame& f : r.frames) d.frames.push_back(SequenceFrame{std::move(f.picture), f.delayMs});
  return 0;
}

void Workspace::StoreDocument(int slot) {
  ImageDocument& d = docs_[slot];
  current_ = slot;
  d.formatParams = formatParams;
  d.Width = d.ImageBitmap.width();
  d.Height = d.ImageBitmap.height();
  d.zoom = 100.0;
  d.setChangedEmpty();
  setCaption();
  setStatus(2, QStringLiteral("%1 * %2").arg(d.Width).arg(d.Height));
  if (pages_.size() > 1) imagesMenuEnabled_ = true;
  emit viewChanged(slot);
  emit uiStateChanged();
}

void Workspace::ActivateDocument(int slot) {
  if (slot < 0 || slot >= MaxDocuments || docs_[slot].IsFree) return;
  current_ = slot;
  ImageDocument& d = docs_[slot];
  setCaption();
  setStatus(2, QStringLiteral("%1 * %2").arg(d.Width).arg(d.Height));
  emit currentChanged(slot);
  if (!marks_.syncActions && d.ActionIndex != lastAction_) selectAction(d.ActionIndex);
  emit uiStateChanged();
}

bool Workspace::ResizeDocument(int width, int height) {
  ImageDocument* d = CurrentDocument();
  if (!d) return false;
  Plane24 picture;
  try {
    picture = Plane24(width, height);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
  d->zoom = 100.0;
  abandonStrokeOn(current_);
  if (!buildDocumentPlanes(*d, std::move(picture))) return false;
  StoreDocument(current_);
  setStatus(2, QStringLiteral("%1 * %2").arg(width).arg(height));
  return true;
}

void Workspace::ReleaseDocumentBuffers(int slot) {
  abandonStrokeOn(slot);
  ImageDocument& d = docs_[slot];
  d.dc = {};
  d.Image = d.Backup = d.Mask = d.WorkMask = ipl::Image{};
  d.Contour.reset();
  d.ContourBitmap.reset();
  d.ImageBitmap = {};
  d.BackupBitmap = {};
  d.MaskBitmap = {};
  d.WorkMaskBitmap = {};
  emit viewInvalidated(slot, {});
}

void Workspace::CloseDocument(int slot, bool freeWindow) {
  if (slot < 0 || slot >= MaxDocuments || docs_[slot].IsFree) return;
  abandonStrokeOn(slot);
  ClearUndo(slot);
  ImageDocument& d = docs_[slot];
  d = ImageDocument{};
  --count_;
  pages_.erase(std::remove(pages_.begin(), pages_.end(), slot), pages_.end());
  if (pages_.empty()) notebookEnabled_ = false;
  emit documentClosed(slot);
  emit pagesChanged();
  current_ = -1;
  for (int i = 0; i < MaxDocuments; ++i) {
    if (!docs_[i].IsFree) {
      ActivateDocument(i);
      break;
    }
  }
  if (current_ < 0) {
    setCaption();
    emit currentChanged(-1);
  }
  if (count_ < 2) imagesMenuEnabled_ = false;
  emit uiStateChanged();
}

void Workspace::CloseAllDocuments() {
  while (count_ > 0) {
    int slot = firstFreeSlot();
    for (int i = 0; i < MaxDocuments; ++i)
      if (!docs_[i].IsFree) {
        slot = i;
        break;
      }
    if (slot != current_) ActivateDocument(slot);
    ReleaseDocumentBuffers(slot);
    CloseDocument(slot, true);
  }
}

void Workspace::CommitImage() {
  ImageDocument* d = CurrentDocument();
  if (d && !d->BackupBitmap.empty()) d->BackupBitmap.copyFrom(d->ImageBitmap);
}

void Workspace::RestoreImage() {
  ImageDocument* d = CurrentDocument();
  if (d && !d->BackupBitmap.empty()) d->ImageBitmap.copyFrom(d->BackupBitmap);
}

void Workspace::RefreshView(const QRect& rect) {
  if (current_ >= 0) emit viewInvalidated(current_, rect);
}

// --- document commands --------------------------------------------------------------

void Workspace::NewImage() {
  if (!port_.openDialog(Dialog::NewImage)) return;
  const QString name = QStringLiteral("Untitled%1.bmp").arg(untitledCounter_);
  if (!CreateDocumentPage(name)) return;
  if (FillDocument(FillKind::Blank, name) < 0) {
    ShowMessageBox(6);
    ReleaseDocumentBuffers(current_);
    CloseDocument(current_, true);
    return;
  }
  ImageDocument& d = docs_[current_];
  d.IsUntitled = true;
  d.UntitledNumber = untitledCounter_++;
  StoreDocument(current_);
}

void Workspace::acceptNewImage(int width, int height, int colorIndex) {
  newImage.width = std::clamp(width, 2, 9999);
  newImage.height = std::clamp(height, 2, 9999);
  newImage.colorIndex = std::clamp(colorIndex, 0, 3);
  switch (newImage.colorIndex) {
    case 0: newImage.color = ColorRecord::fromRgb(255, 255, 255); break;
    case 1: newImage.color = ColorRecord::fromRgb(0, 0, 0); break;
    case 2: newImage.color = foreground; break;
    default: newImage.color = background; break;
  }
}

void Workspace::acceptPreferences(const PreferenceValues& v) {
  const bool folderChanged = directories.ImageUser != v.userFolder;
  directories.ImageUser = v.userFolder;
  directories.TutorHtml = v.tutorialFolder;
  saveDialogPreview = v.saveDialogPreview;
  if (v.gifVersion == QLatin1String("GIF89a") || v.gifVersion == QLatin1String("GIF87a"))
    formatParams.GIF_Version = v.gifVersion;
  formatParams.BMP_Version = std::clamp(v.bmpVersion, 0, 3);
  formatParams.PCX_Version = std::clamp(v.pcxVersion, 1, 5);
  undo.MaxBuff = std::clamp(v.maxBuff, 1, 10);
  undo.MaxStrokes = std::clamp(v.maxStrokes, 1, 999);
  undo.BufferType = std::clamp(v.bufferType, 0, 2);
  RUF_Value = std::clamp(v.rufValue, 1, 10);
  undoSettingsChanged();
  if (folderChanged) RebuildUserFileLists();
}

void Workspace::undoSettingsChanged() {
  undo.clamp();
  for (int i = 0; i < MaxDocuments; ++i)
    if (rings_[i].usesPositionsFrom(undo.MaxBuff)) ClearUndo(i);
  emit uiStateChanged();
}

// --- undo ------------------------------------------------------------------------------

void Workspace::PushUndo() {
  if (!hasImage()) return;
  rings_[current_].push(docs_[current_].BackupBitmap, undo, compressor_);
  emit uiStateChanged();
}

void Workspace::UndoStep() {
  if (!hasImage()) return;
  UndoRing& ring = rings_[current_];
  if (ring.count() == 0) return;
  // A position that lost its snapshot empties the ring rather than restoring
  // something wrong.
  if (!ring.newestUsable()) {
    ClearUndo(current_);
    return;
  }
  ImageDocument* d = &docs_[current_];
  if (ring.newestWidth() != d->Width || ring.newestHeight() != d->Height) {
    if (!ResizeDocument(ring.newestWidth(), ring.newestHeight())) return;
    d = &docs_[current_];
  }
  if (!ring.restoreNewest(d->BackupBitmap, undo)) {
    ClearUndo(current_);
    return;
  }
  d->ImageBitmap.copyFrom(d->BackupBitmap);
  if (d->ToolState != 0) {
    d->DragMode = 0;
    d->ToolState = 0;
  }
  RefreshView();
  emit uiStateChanged();
}

void Workspace::ClearUndo(int slot) {
  if (slot < 0 || slot >= MaxDocuments) return;
  rings_[slot].clear(undo, compressor_);
  emit uiStateChanged();
}

void Workspace::strokeRule() {
  if (current_ >= 0 && rings_[current_].countStroke(undo)) PushUndo();
}

// --- user parameter files --------------------------------------------------------------

void Workspace::RebuildUserFileLists() {
  if (!userFiles_.rebuild(directories.ImageUser)) ShowMessageBox(0);
}

bool Workspace::openUserSave(int kindCode) {
  if (!userFileKindByCode(kindCode)) return false;
  userSaveKind = kindCode;
  return port_.openDialog(Dialog::UserSave);
}

bool Workspace::SaveUserFile(const QString& name, const QString& description) {
  const UserFileKind* kind = userFileKindByCode(userSaveKind);
  if (!kind) return false;
  std::vector<std::vector<uint8_t>> blocks;
  if (const auto& body = userFileBodies[userFileKindIndex(*kind)]; body.save) blocks = body.save();
  std::vector<std::span<const uint8_t>> spans(blocks.begin(), blocks.end());
  const bool saved = saveUserFile(directories.ImageUser, name, description, *kind, spans);
  RebuildUserFileLists();
  return saved;
}

QString Workspace::ReadUserFile(const QString& path, bool withBody) {
  const UserFileKind* kind = userFileKindByExtension(QFileInfo(path.trimmed()).suffix().prepend(QLatin1Char('.')));
  if (!kind) return QStringLiteral("?");
  if (!withBody) return readUserFile(path, *kind);
  const auto& body = userFileBodies[userFileKindIndex(*kind)];
  std::vector<std::vector<uint8_t>> blocks = body.save ? body.save() : std::vector<std::vector<uint8_t>>{};
  blocks.resize(kind->blockCount);
  for (int i = 0; i < kind->blockCount; ++i) blocks[i].resize(kind->blocks[i]);
  std::vector<std::span<uint8_t>> spans(blocks.begin(), blocks.end());
  const QString description = readUserFile(path, *kind, spans);
  if (description != QLatin1String("?") && description != QLatin1String("0") && body.load) body.load(blocks);
  return description;
}

bool Workspace::openImageFile(const QString& path) {
  if (!OpenImageFile(path, true)) return false;
  directories.ImageOpen = QFileInfo(path).absolutePath();
  recentFiles.add(path);
  emit recentFilesChanged();
  return true;
}

bool Workspace::OpenImageFile(const QString& name, bool asNew) {
  if (asNew) {
    if (!CreateDocumentPage(name)) return false;
    docs_[current_].IsUntitled = false;
  } else {
    if (current_ < 0) return false;
    ReleaseDocumentBuffers(current_);
  }
  if (FillDocument(FillKind::File, name) < 0) {
    ShowMessageBox(6);
    ReleaseDocumentBuffers(current_);
    CloseDocument(current_, true);
    return false;
  }
  StoreDocument(current_);
  RefreshView();
  return true;
}

bool Workspace::SaveImageFile(const QString& name, int bmpVersion) {
  if (!hasImage()) return false;
  RestoreImage();
  RefreshView();
  const EncodeStatus st =
      encodePictureFile(name, docs_[current_].ImageBitmap, formatParams, PictureFormat::Unknown, bmpVersion);
  switch (st) {
    case EncodeStatus::Ok: return true;
    case EncodeStatus::Unsupported:
      setStatus(0, QStringLiteral("Save error: no picture format has the extension of %1").arg(name));
      return false;
    case EncodeStatus::CannotWrite:
      setStatus(0, QStringLiteral("Save error: %1 could not be written").arg(name));
      return false;
  }
  return false;
}

void Workspace::save(bool saveAs) {
  if (!hasImage()) {
    ShowMessageBox(8);
    return;
  }
  const int slot = current_;
  formatParams = docs_[slot].formatParams;
  QString proposed = QFileInfo(docs_[slot].FileName).fileName();
  const bool sequence = docs_[slot].hasSequence();
  if (sequence) proposed += QStringLiteral(".bmp");
  if (!saveAs && !sequence && !docs_[slot].IsUntitled) {
    if (!ShowMessageBox(9)) return;
    if (SaveImageFile(docs_[slot].FileName)) docs_[slot].formatParams = formatParams;
    return;
  }
  const SaveChoice choice = port_.chooseSaveFile(directories.ImageSave, proposed);
  if (choice.path.isEmpty() || current_ != slot) return;
  if (!SaveImageFile(choice.path, choice.bmpVersion)) return;
  // The options chosen in the dialog stay with the document.
  ImageDocument& d = docs_[slot];
  d.formatParams = formatParams;
  directories.ImageSave = QFileInfo(choice.path).absolutePath();
  if (sequence) return;
  d.FileName = choice.path;
  d.IsUntitled = false;
  setCaption();
  emit uiStateChanged();
}

ImageDocument* Workspace::newPictureDocument(const QString& name, int width, int height,
                                             const std::function<void(Plane24&)>& paint) {
  const NewImageSettings saved = newImage;
  newImage.width = width;
  newImage.height = height;
  newImage.colorIndex = 3;
  newImage.color = background;
  ImageDocument* made = nullptr;
  if (CreateDocumentPage(name)) {
    if (FillDocument(FillKind::Blank, name) < 0) {
      ShowMessageBox(6);
      ReleaseDocumentBuffers(current_);
      CloseDocument(current_, true);
    } else {
      made = &docs_[current_];
      paint(made->ImageBitmap);
      CommitImage();
      made->IsUntitled = true;
      StoreDocument(current_);
    }
  }
  newImage = saved;
  return made;
}

void Workspace::CloneDocument(int slot) {
  if (slot < 0 || docs_[slot].IsFree || !docs_[slot].hasImage()) return;
  const ImageDocument& source = docs_[slot];
  newPictureDocument(source.FileName, source.Width, source.Height,
                     [&source](Plane24& picture) { picture.copyFrom(source.ImageBitmap); });
}

void Workspace::ToggleDock() {
  ImageDocument* d = CurrentDocument();
  if (!d) return;
  if (d->docked) {
    d->docked = false;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), current_), pages_.end());
  } else {
    d->docked = true;
    pages_.push_back(current_);
  }
  emit pagesChanged();
  emit uiStateChanged();
}

void Workspace::pageSelected(int slot) {
  if (slot != current_) ActivateDocument(slot);
}

void Workspace::nextPage(int step) {
  if (pages_.empty()) return;
  const auto it = std::find(pages_.begin(), pages_.end(), current_);
  const int n = static_cast<int>(pages_.size());
  const int at = it == pages_.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - pages_.begin());
  pageSelected(pages_[((at + step) % n + n) % n]);
}

void Workspace::closeCurrentWithQuestion() {
  if (!hasImage() || !ShowMessageBox(4)) return;
  const int slot = current_;
  ReleaseDocumentBuffers(slot);
  CloseDocument(slot, true);
}

void Workspace::clearImage() {
  if (!hasImage()) return;
  PushUndo();
  ImageDocument& d = docs_[current_];
  fillColor(d.ImageBitmap, background.blue(), background.green(), background.red());
  CommitImage();
  d.ContourBitmap.reset();
  d.Contour.reset();
  clearPlanesAfterFill(d);
  RefreshView();
}

void Workspace::revert() {
  if (!hasImage() || !ShowMessageBox(2)) return;
  ImageDocument& d = docs_[current_];
  d.ToolState = 0;
  if (d.IsUntitled) {
    fillColor(d.ImageBitmap, newImage.color.blue(), newImage.color.green(), newImage.color.red());
    CommitImage();
    clearPlanesAfterFill(d);
    RefreshView();
    return;
  }
  const QString name = d.FileName;
  OpenImageFile(name, false);
}

// --- view ----------------------------------------------------------------------------

double Workspace::zoom() const { return current_ >= 0 ? docs_[current_].zoom : 100.0; }

void Workspace::setZoom(double z) {
  if (current_ < 0) return;
  docs_[current_].zoom = z;
  emit viewChanged(current_);
}

void Workspace::setViewOrigin(int x, int y) {
  if (current_ < 0) return;
  docs_[current_].viewX = x;
  docs_[current_].viewY = y;
  emit viewChanged(current_);
}

void Workspace::pointerMoved(int x, int y) {
  const ImageDocument* d = CurrentDocument();
  if (!d || !d->hasImage()) return;
  setStatus(1, QStringLiteral(" X = %1 Y = %2").arg(x).arg(y));
  if (x < 0 || y < 0 || x >= d->Width || y >= d->Height) return;
  const uint8_t* p = d->ImageBitmap.pictureRow(y) + 3 * x;
  const ColorRecord c = ColorRecord::fromRgb(p[2], p[1], p[0]);
  if (c.value != passColor.value) {
    passColor = c;
    emit passColorChanged();
  }
}

void Workspace::PaintViewMouseDown(int slot, MouseButton button, KeyState keys, int x, int y) {
  if (slot < 0 || slot >= MaxDocuments || !docs_[slot].hasImage()) return;
  if (slot != current_) ActivateDocument(slot);
  ImageDocument& d = docs_[slot];
  const bool selectionPopup = viewHasPopup_ && currentPopup_ == PopupMenu::PMenu17;
  // Ctrl alone: pan or pick, for every action.
  if (keys.ctrl && !keys.shift && !keys.alt &&
      (button == MouseButton::Right || (button == MouseButton::Left && !selectionPopup))) {
    if (engine_->active()) engine_->finish();
    d.DragMode = PanOrPickMode;
    pan_ = {x, y, viewPoint(d, x), viewPoint(d, y, true), button};
    return;
  }
  if (button == MouseButton::Left && keys.ctrl && keys.shift && !keys.alt) {
    setCloneSource(slot, x, y);
    return;
  }
  // A left press while selections replace the brush shapes belongs to the
  // view's selection.
  if (button != MouseButton::Left || keys.ctrl || selectionPopup) return;
  // The other actions bring their own press handlers with their issues.
  if (CurrentActionKind != DrawActionKind) return;
  if (engine_->active()) engine_->finish();
  engine_->StartNewStroke = !(keys.shift && !keys.alt);
  strokeSlot_ = slot;
  if (draw.scheme == SchemeImageAligned || draw.scheme == SchemeImageFixed) cloneMarkerPress(x, y);
  prepareAction(d, x, y);
  engine_->BeginStroke(d, strokeSettings(), x, y);
}

void Workspace::PaintViewMouseMove(int slot, KeyState keys, int x, int y) {
  if (slot != current_) return;
  pointerMoved(x, y);
  ImageDocument& d = docs_[slot];
  if (d.DragMode == PanOrPickMode) {
    // Grabbing the picture: the view origin follows the mouse while Ctrl is held.
    if (keys.ctrl) {
      const double z = d.zoom * 0.01;
      setViewOrigin(d.viewX + static_cast<int>((pan_.x - x) * z),
                    d.viewY + static_cast<int>((pan_.y - y) * z));
    }
    return;
  }
  if (viewHasPopup_ && currentPopup_ == PopupMenu::PMenu17) return;
  if (!engine_->active() || engine_->document() != &d) return;
  switch (d.DragMode) {
    case 22:
      if (marker_.slot >= 0) moveCloneMarker(x, y);
      engine_->ContinueFreeHand(x, y);
      break;
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12:
      engine_->MoveOutline(x, y);
      break;
    default: break;
  }
}

void Workspace::PaintViewMouseUp(int slot, MouseButton button, KeyState, int x, int y) {
  if (slot < 0 || slot >= MaxDocuments || !docs_[slot].hasImage()) return;
  ImageDocument& d = docs_[slot];
  if (d.DragMode == PanOrPickMode) {
    d.DragMode = 0;
    // A click without movement on the screen picks the colour under it.
    if (viewPoint(d, x) != pan_.viewX || viewPoint(d, y, true) != pan_.viewY) return;
    if (x < 0 || y < 0 || x >= d.Width || y >= d.Height) return;
    const uint8_t* p = d.ImageBitmap.pictureRow(y) + 3 * x;
    const ColorRecord c = ColorRecord::fromRgb(p[2], p[1], p[0]);
    if (pan_.button == MouseButton::Left)
      setForeground(c);
    else
      setBackground(c);
    return;
  }
  if (button != MouseButton::Left) return;
  if (CurrentActionKind == DrawActionKind) removeCloneMarker();
  if (!engine_->active() || engine_->document() != &d) return;
  engine_->EndStroke(x, y);
  emit uiStateChanged();
}

int Workspace::viewPoint(const ImageDocument& d, int v, bool vertical) const {
  const int origin = vertical ? d.viewY : d.viewX;
  return static_cast<int>(std::floor((v - origin) * d.zoom * 0.01));
}

bool Workspace::prepareAction(ImageDocument& d, int x, int y) {
  if (CurrentActionKind != DrawActionKind) return false;
  PaintEngine& e = *engine_;
  e.effects = captureEffects(channels, channelColors, restrictions);
  e.SampleColour = false;
  d.MixedOutline = false;
  const int scheme = std::clamp(draw.scheme, 0, DrawSchemeCount - 1);
  e.actionColour = scheme == SchemeBackground ? background : foreground;
  e.backgroundColour = background;
  e.WrapFreeHand = draw.wrap != 0;
  if (e.StartNewStroke) d.setChangedEmpty();
  const DrawBinding b = drawBinding(x, y);
  const bool solid = isSolidBrush(brush);
  d.MixedOutline = drawMixedOutline(scheme, solid);
  e.setPixelStep(makeDrawStep(b, solid));
  e.setGradientPixelStep(d.MixedOutline ? makeDrawStep(b, solid, true) : nullptr);
  return true;
}

DrawBinding Workspace::drawBinding(int pressX, int pressY) {
  DrawBinding b;
  b.scheme = std::clamp(draw.scheme, 0, DrawSchemeCount - 1);
  BlendModeParams mode;
  mode.index = draw.blendMode;
  mode.complement = draw.complement != 0;
  mode.bitShift = draw.bitShift;
  const CapturedEffects& effects = engine_->effects;
  mode.limits = effects.limits;
  mode.divisor = effects.divisor;
  mode.background = {background.blue(), background.green(), background.red()};
  mode.random = &random;
  b.mode = BlendMode(mode);
  b.restriction = RestrictionTest(restrictions, foreground, background, &random);
  b.background = background;
  b.palette = &palette.entries;
  b.texture = TextureImage.empty() ? nullptr : &TextureImage;
  b.pressX = pressX;
  b.pressY = pressY;
  b.clone = clone_;
  return b;
}

// --- the clone source -------------------------------------------------------------------

void Workspace::setCloneSource(int slot, int x, int y) {
  removeCloneMarker();
  clone_.x = clone_.anchorX = x;
  clone_.y = clone_.anchorY = y;
  clone_.slot = slot;
  clone_.image = &docs_[slot].BackupBitmap;
  clone_.used = false;
}

void Workspace::cloneMarkerPress(int x, int y) {
  if (!clone_.isSet()) {
    ShowMessageBox(13);
    return;
  }
  if (draw.scheme == SchemeImageAligned && clone_.used) {
    clone_.x += x - clone_.anchorX;
    clone_.y += y - clone_.anchorY;
  }
  clone_.anchorX = x;
  clone_.anchorY = y;
  if (clone_.x < 0) clone_.x += clone_.image->width();
  if (clone_.y < 0) clone_.y += clone_.image->height();
  // Wrapped once; a source still outside the picture is brought into it.
  clone_.x = ((clone_.x % clone_.image->width()) + clone_.image->width()) % clone_.image->width();
  clone_.y = ((clone_.y % clone_.image->height()) + clone_.image->height()) % clone_.image->height();
  clone_.used = true;
  const int size = std::max(brush.Size, 1);
  marker_ = {clone_.slot, clone_.x - size / 2, clone_.y - size / 2, size};
  emit cloneMarkerChanged(marker_.slot);
}

void Workspace::moveCloneMarker(int x, int y) {
  if (marker_.slot < 0 || !clone_.isSet()) return;
  const int w = clone_.image->width(), h = clone_.image->height();
  const auto once = [](int v, int n) { return v < 0 ? v + n : v > n ? v - n : v; };
  marker_.x = once(clone_.x + x - clone_.anchorX - marker_.size / 2, w);
  marker_.y = once(clone_.y + y - clone_.anchorY - marker_.size / 2, h);
  emit cloneMarkerChanged(marker_.slot);
}

void Workspace::removeCloneMarker() {
  if (marker_.slot < 0) return;
  const int slot = marker_.slot;
  marker_ = {};
  emit cloneMarkerChanged(slot);
}

// --- apply commands -------------------------------------------------------------------------

void Workspace::applyOnImage() {
  if (!ApplyAllowed || !hasImage()) return;
  // The other kinds' whole-image routines come with their actions.
  if (CurrentActionKind == DrawActionKind) drawOnImage();
}

void Workspace::drawOnImage() {
  ImageDocument* d = CurrentDocument();
  if (!d || !d->hasImage()) return;
  engine_->StartNewStroke = true;
  prepareAction(*d, 0, 0);
  PushUndo();
  const int scheme = std::clamp(draw.scheme, 0, DrawSchemeCount - 1);
  DrawBinding b = drawBinding(0, 0);
  const ColorRecord colour = scheme == SchemeBackground ? background : foreground;
  DrawOnWholeImage(*d, b, colour, engine_->effects, random,
                   [this](int row, int rows) { return ReportProgress(row, rows); });
  CommitImage();
  RefreshView();
}

StrokeSettings Workspace::strokeSettings() const {
  StrokeSettings s;
  s.brush = &brush;
  s.brushTypes = &brushTypes;
  s.bump = &bump;
  s.shadow = &shadow;
  const int item = popupChecked(PopupMenu::PMenu12);
  s.dragMode = drawingShapeCode(item);
  s.jitterHand = item == 1;
  s.actionKind = CurrentActionKind;
  return s;
}

void Workspace::abandonStrokeOn(int slot) {
  if (slot >= 0 && slot < MaxDocuments && engine_->document() == &docs_[slot]) engine_->abandon();
  forgetPicture(slot);
}

void Workspace::forgetPicture(int slot) {
  if (slot < 0) return;
  if (marker_.slot == slot) removeCloneMarker();
  if (clone_.slot == slot) clone_.unset();
}

void Workspace::toggleMark(int id) {
  switch (id) {
    case 31: marks_.scrollBars = !marks_.scrollBars; break;
    case 32: marks_.hRuler = !marks_.hRuler; break;
    case 33: marks_.vRuler = !marks_.vRuler; break;
    case 311: marks_.pageTabs = !marks_.pageTabs; break;
    case 34: marks_.toolbar = !marks_.toolbar; break;
    case 310: marks_.toolsRight = !marks_.toolsRight; break;
    case 203: marks_.syncActions = !marks_.syncActions; break;
    case CmdUseSelections: marks_.useSelections = !marks_.useSelections; break;
    case CmdCenterImage:
      marks_.centerImage = !marks_.centerImage;
      if (hasImage()) {
        for (int i = 0; i < MaxDocuments; ++i)
          if (!docs_[i].IsFree) {
            docs_[i].centred = marks_.centerImage;
            emit viewChanged(i);
          }
        setViewOrigin(0, 0);
      }
      break;
    default: return;
  }
  if (current_ >= 0 && (id == 31 || id == 32 || id == 33)) emit viewChanged(current_);
  emit uiStateChanged();
}

// --- actions and popups -------------------------------------------------------------

void Workspace::selectAction(int index) {
  if (!actionEntry(index)) return;
  actionListClick(index);
}

void Workspace::actionListClick(int row) {
  if (!actionEntry(row)) return;
  actionListTag_ = row;
  setActionBookPage(1);
}

void Workspace::setActionBookPage(int page) {
  const int next = page == 0 ? 0 : 1;
  const bool moved = next != actionBookPage_;
  actionBookPage_ = next;
  if (next != 0 && actionListTag_ != lastAction_)
    SelectAction(actionListTag_);
  else if (moved)
    emit uiStateChanged();
}

void Workspace::actionButtonClick() {
  // The view's mouse goes back to the painting handlers: no drag stays.
  if (ImageDocument* d = CurrentDocument(); d && d->DragMode == PanOrPickMode) d->DragMode = 0;
  setActionBookPage(actionBookPage_ == 0 ? 1 : 0);
}

void Workspace::SelectAction(int index) {
  const ActionEntry* a = actionEntry(index);
  if (!a) return;
  if (ImageDocument* d = CurrentDocument(); d && d->hasImage()) {
    if (engine_->active() && engine_->document() == d) engine_->finish();
    if (d->ToolState == 2) d->ImageBitmap.copyFrom(d->BackupBitmap);
    if (d->ToolState != 0) RefreshView();
    d->ToolState = 0;
  }
  removeCloneMarker();
  ApplyAllowed = true;
  diadicAllowed_ = false;
  CurrentActionKind = a->kind;
  ApplyAllowed = a->areaApply;
  diadicAllowed_ = a->diadic;
  if (a->popup == ActionPopup::PMenu11) popupChecked_[static_cast<int>(PopupMenu::PMenu11)] = 0;
  setStatus(0, QString::fromLatin1(a->status));
  lastAction_ = index;
  if (ImageDocument* d = CurrentDocument()) d->ActionIndex = index;
  // One popup serves every view, so it follows the action even while no
  // picture is open.
  setUpViewPopup(index);
  emit actionSelected(index);
  emit uiStateChanged();
}

void Workspace::setUpViewPopup(int index) {
  const ActionEntry* a = actionEntry(index);
  if (!a) return;
  const PopupMenu selectionAware = marks_.useSelections ? PopupMenu::PMenu17 : PopupMenu::PMenu12;
  switch (a->popup) {
    case ActionPopup::SelectionAware: setViewPopup(true, selectionAware); break;
    case ActionPopup::PMenu11: setViewPopup(true, PopupMenu::PMenu11); break;
    case ActionPopup::PMenu14: setViewPopup(true, PopupMenu::PMenu14); break;
    // The masquerade marker mode comes with its action; until then it is off.
    case ActionPopup::MasqueradeMarker:
    case ActionPopup::None: setViewPopup(false, currentPopup_); break;
  }
}

void Workspace::setViewPopup(bool present, PopupMenu menu) {
  viewHasPopup_ = present;
  currentPopup_ = menu;
  if (!present) {
    setStatus(5, QStringLiteral("..."));
    return;
  }
  const PopupMenuEntry& m = popupMenu(menu);
  const int checked = popupChecked(menu);
  setStatus(5, checked >= 0 && checked < static_cast<int>(m.items.size())
                   ? QString::fromLatin1(m.items[checked].caption)
                   : QStringLiteral("..."));
}

void Workspace::popupClick(PopupMenu menu, int item) {
  const PopupMenuEntry& m = popupMenu(menu);
  if (item < 0 || item >= static_cast<int>(m.items.size())) return;
  if (m.checkedAtStart < 0) {
    SettingsClick(m.items[item].tag);
    return;
  }
  popupChecked_[static_cast<int>(menu)] = item;
  if (viewHasPopup_ && menu == currentPopup_) setStatus(5, QString::fromLatin1(m.items[item].caption));
  emit uiStateChanged();
}

// --- settings reset --------------------------------------------------------------------

void Workspace::resetAllSettings() {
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
  deriveBrushValues();
  setStatus(4, QStringLiteral("Restrict: %1").arg(restrictions.index));
  marks_.pageTabs = true;
  emit uiStateChanged();
}

void Workspace::deriveBrushValues() {
  brush.FallFactor = brush.FallFact * 0.01;
  brush.FilterOn = (brush.Blur || brush.Median || brush.Close) ? 1 : 0;
  bumpMode = (bump.X_offset != 0 || bump.Y_offset != 0) ? 0 : 2;
}

// --- background tile, texture and palette ------------------------------------------------

void Workspace::setMaskTileEnabled(bool enabled) {
  if (maskTileEnabled_ == enabled) return;
  maskTileEnabled_ = enabled;
  emit uiStateChanged();
}

void Workspace::PaletteDefaults() {
  palette.setDefaults();
  PaletteFileIndex = -1;
}

void Workspace::setPaletteEntry(int k, uint32_t colorRef, bool spread) {
  if (k < 0 || k > 255) return;
  palette.entries[k].set(colorRef & 0xFFFFFF);
  if (spread) SpreadPaletteEntry(k);
}

void Workspace::openPictureWindow(PictureWindowModel& window, Dialog dialog) {
  window.activate();
  // Closing by the frame takes the selection as "OK" does.
  port_.openDialog(dialog);
  window.close();
}

void Workspace::openPaletteSettings() {
  PaletteSettingsModel model(*this);
  paletteSettings_ = &model;
  const bool ok = port_.openDialog(Dialog::PaletteSettings);
  paletteSettings_ = nullptr;
  if (ok) model.ok();
}

// --- command dispatch ----------------------------------------------------------------------

bool Workspace::commandBuilt(int id) {
  switch (id) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 11: case 14: case 18: case 19: case 21: case 22:
    case 23: case 26: case 28: case 31: case 32:
    case 33: case 34: case 41: case 42: case 43: case 51: case 52: case 95: case 96: case 97:
    case 29: case 201: case 202:
    case 9: case 10: case 12: case 13: case 121: case 103: case 104: case 1051: case 1052: case 1053:
    case 15: case 203: case 310: case 311: case CmdExit: case CmdZoomIn: case CmdZoomOut:
    case CmdResetZoom: case CmdCenterImage:
      return true;
    default:
      return false;
  }
}

bool Workspace::commandEnabled(int id) const {
  if (!commandBuilt(id)) return false;
  // "&Undo" is enabled while the current document has a snapshot.
  if (id == 11) return hasImage() && rings_[current_].count() > 0;
  if (id == 101) return maskTileEnabled_;
  if (id == 53 || id == 54 || id == 55) return diadicAllowed_;
  // One scan at a time: progress reports let clicks through.
  if (id == 9 || id == 10) return !scanning_;
  return true;
}

bool Workspace::commandChecked(int id) const {
  switch (id) {
    case 31: return marks_.scrollBars;
    case 32: return marks_.hRuler;
    case 33: return marks_.vRuler;
    case 311: return marks_.pageTabs;
    case 34: return marks_.toolbar;
    case 203: return marks_.syncActions;
    case CmdCenterImage: return marks_.centerImage;
    case CmdUseSelections: return marks_.useSelections;
    default: return false;
  }
}

void Workspace::SettingsClick(int tag) {
  if (!commandBuilt(tag)) return;
  switch (tag) {
    case 1: NewImage(); break;
    case 2: {
      const QString file = port_.chooseOpenFile(directories.ImageOpen);
      if (!file.isEmpty()) openImageFile(file);
      break;
    }
    case 3: save(false); break;
    case 4: save(true); break;
    case 5: revert(); break;
    case 9: acquireImage(); break;
    case 10: selectScanSource(); break;
    case 12: copyImageToClipboard(); break;
    case 13: port_.clearClipboard(); break;
    case 121: pasteAsNewImage(); break;
    case 103: exportMask(); break;
    case 104: case 1051: case 1052: case 1053: importMask(tag); break;
    case 11: UndoStep(); break;
    case 14: clearImage(); break;
    case 15: applyOnImage(); break;
    case 7: port_.openDialog(Dialog::Preferences); break;
    case 21: port_.openDialog(Dialog::Brush); break;
    case 22: port_.openDialog(Dialog::Restrictions); break;
    case 23: port_.openDialog(Dialog::Channels); break;
    case 26: port_.openDialog(Dialog::Shadow); break;
    case 8: closeCurrentWithQuestion(); break;
    case 96:
      if (hasImage() && ShowMessageBox(29)) CloseAllDocuments();
      break;
    case 97:
      if (hasImage() && ShowMessageBox(31)) CloneDocument(current_);
      break;
    case 18:
      if (hasImage()) {
        ImageDocument& d = docs_[current_];
        ipl::xorS(d.Mask, d.Mask, 255);
      }
      break;
    case 19:
      if (hasImage() && docs_[current_].Contour) {
        ImageDocument& d = docs_[current_];
        ipl::xorS(*d.Contour, *d.Contour, 255);
      }
      break;
    case 28:
      if (ShowMessageBox(5)) resetAllSettings();
      break;
    case 31: case 32: case 33: case 34: case 203: case 310: case 311: case CmdCenterImage:
      toggleMark(tag);
      break;
    case CmdUseSelections:
      toggleMark(tag);
      if (ImageDocument* d = CurrentDocument()) d->DragMode = 0;
      setUpViewPopup(lastAction_);
      break;
    case CmdZoomIn:
      if (hasImage() && zoom() < 1600) setZoom(zoom() * 2);
      break;
    case CmdZoomOut:
      if (hasImage() && zoom() > 10) setZoom(zoom() / 2);
      break;
    case CmdResetZoom:
      if (hasImage()) {
        setZoom(100);
        setViewOrigin(0, 0);
      }
      break;
    case 95:
      if (hasImage()) ToggleDock();
      break;
    case 51: nextPage(1); break;
    case 52: nextPage(-1); break;
    case 29: openPictureWindow(tileWindow, Dialog::BackgroundTiles); break;
    case 202: openPictureWindow(textureWindow, Dialog::Textures); break;
    case 201: openPaletteSettings(); break;
    case 41: port_.openDialog(Dialog::About); break;
    case 42: port_.openDialog(Dialog::Tutorial); break;
    case 43: {
      const QString help = programDataFolder() + QStringLiteral("/q24help/index.html");
      port_.openUrl(QUrl::fromLocalFile(help).toString());
      break;
    }
    case CmdExit: emit closeRequested(); break;
    default: break;
  }
  emit uiStateChanged();
}

}  // namespace q24
