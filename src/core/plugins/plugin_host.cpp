/*
 * Finds, describes and runs the workspace's plug-in libraries, and answers the requests a running
 * plug-in makes. PluginHost is a base of Workspace and reaches the rest of it by downcasting.
 * ScanPlugins fills one kind's list and its "kind-extension-index" strings; an index in the list
 * is also how describePlugin, RunPlugin and videoEditorPlugin name a plug-in. Each of those calls
 * loads the library again through its own PluginLibrary, and the library is unloaded when the call
 * returns. During QPI_Execute, each host-callback request reaches answerRequest with the run's
 * PluginRecords. answerRequest refills those records after creating a document, so the plug-in
 * sees the new state. Calls into plug-in code go through guardedCall, so an exception becomes
 * message 17 or a skipped entry.
 */
#include "plugins/plugin_host.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>

#include "app/workspace.h"
#include "files/codecs.h"
#include "files/paths.h"
#include "files/settings_store.h"
#include "plugins/plugin_records.h"
#include "sequence/frames.h"

namespace q24 {

namespace {

using IdentificationFn = const char* (*)();
using ExtensionFn = int32_t (*)();
using VersionFn = int32_t (*)();
using ExecuteFn = int32_t (*)(QPI_Root*, QPI_HostCallback);
using DescriptionFn = void (*)(char*);

// Plug-in texts are UTF-8; at most `limit` bytes up to the first zero.
QString pluginText(const char* text, size_t limit) {
  // strnlen stops at `limit` even when the plug-in left no terminating zero.
  return QString::fromUtf8(text, static_cast<qsizetype>(::strnlen(text, limit)));
}

// A copy of the frame a plug-in hands over; nothing when it does not
// describe a 24-bit picture within the size limit.
std::optional<Plane24> copyFrame(const QPI_Bitmap* f) {
  // Only a 24-bit bitmap of at least 1×1 with pixel data is accepted.
  if (!f || f->bitsPerPixel != 24 || !f->bits || f->width < 1 || f->height < 1) return std::nullopt;
  // 64-bit arithmetic keeps width×3 and width×height from overflowing. A width of 100 needs a
  // stride of at least 300.
  const int64_t rowBytes = int64_t{f->width} * 3;
  if (int64_t{f->width} * f->height > MaxPicturePixels || f->stride < rowBytes) return std::nullopt;
  try {
    Plane24 p(f->width, f->height);
    // Rows are read `stride` bytes apart, and each copies only width×3 bytes, so any row padding
    // is dropped.
    for (int r = 0; r < f->height; ++r)
      std::memcpy(p.row(r), f->bits + static_cast<ptrdiff_t>(r) * f->stride, static_cast<size_t>(rowBytes));
    return p;
  } catch (const std::bad_alloc&) {
  } catch (const std::invalid_argument&) {
  }
  // Both an allocation failure and a size Plane24 rejects end here.
  return std::nullopt;
}

}  // namespace

// Valid only because every PluginHost is the base part of a Workspace.
Workspace& PluginHost::ws() { return static_cast<Workspace&>(*this); }
const Workspace& PluginHost::ws() const { return static_cast<const Workspace&>(*this); }

const std::vector<PluginEntry>& PluginHost::plugins(int kind) const {
  // Any kind other than VideoPlugin selects the image list, so a bad kind cannot index past
  // plugins_.
  return plugins_[kind == VideoPlugin ? VideoPlugin : ImagePlugin];
}

// "1-1010-3" gives kind 1, extension 1010 and index 3. Later matches overwrite `index`, so the
// last one found wins.
int PluginHost::videoEditorPlugin(int extension) const {
  int index = -1;
  for (const QString& entry : pluginExtensions_) {
    const QStringList parts = entry.split(QLatin1Char('-'));
    if (parts.size() == 3 && parts[0].toInt() == VideoPlugin && parts[1].toInt() == extension)
      index = parts[2].toInt();
  }
  return index;
}

// --- finding ---------------------------------------------------------------------------

void PluginHost::ScanPlugins(int kind) {
  if (kind != ImagePlugin && kind != VideoPlugin) return;
  std::vector<PluginEntry>& list = plugins_[kind];
  list.clear();
  const QString prefix = QString::number(kind) + QLatin1Char('-');
  // Drops only this kind's entries: for kind 0, "0-5-2" goes and "1-1010-3" stays.
  pluginExtensions_.removeIf([&prefix](const QString& e) { return e.startsWith(prefix); });

  // Later folders (the user's) hide files of the same name in earlier ones.
  std::map<QString, QString> found;  // file name -> folder
  // The map's later assignment wins, so a file in a later folder replaces the same name found
  // earlier. Names differing only in case are kept as separate entries.
  for (const QString& folder : pluginFolders())
    for (const QString& name : QDir(folder).entryList(QDir::Files))
      if (hasPluginSuffix(name, kind) && !trustedPluginPath(folder, name).isEmpty()) found[name] = folder;
  std::vector<std::pair<QString, QString>> files(found.begin(), found.end());
  // The map is ordered case-sensitively ("Zoom.QPI" before "blur.QPI"). This re-sorts it ignoring
  // case (blur, then Zoom), and a stable sort keeps the map's order among names equal ignoring
  // case.
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
  });

  for (const auto& [name, folder] : files) {
    PluginLibrary library;
    if (!library.load(folder, name)) continue;
    const auto identification = library.function<IdentificationFn>("QPI_Identification");
    const char* text = nullptr;
    if (!identification || !guardedCall([&] { text = identification(); }) || !text) continue;
    // The index is taken only after identification succeeds, so indexes stay contiguous menu
    // positions.
    const int index = static_cast<int>(list.size());
    list.push_back({folder, name, pluginText(text, MaxCaptionBytes)});
    int32_t extension = 0;
    if (const auto getExtension = library.function<ExtensionFn>("QPI_GetExtension");
        getExtension && guardedCall([&] { extension = getExtension(); }))
      pluginExtensions_ << QStringLiteral("%1-%2-%3").arg(kind).arg(extension).arg(index);
  }
  // Signalled once the list and the extension strings are both rebuilt.
  emit ws().pluginsChanged();
  emit ws().uiStateChanged();
}

// --- describing ---------------------------------------------------------------------------

std::optional<PluginDescription> PluginHost::describePlugin(int kind, int index) {
  const std::vector<PluginEntry>& list = plugins(kind);
  if (index < 0 || index >= static_cast<int>(list.size())) return std::nullopt;
  PluginLibrary library;
  const auto describe = library.load(list[index].folder, list[index].fileName)
                            ? library.function<DescriptionFn>("QPI_Description")
                            : nullptr;
  // Zero-filled, so text the plug-in leaves unwritten ends both strings.
  std::array<char, QPI_DESCRIPTION_SIZE> buffer{};
  if (!describe || !guardedCall([&] { describe(buffer.data()); })) {
    ws().ShowMessageBox(17);
    return std::nullopt;
  }
  PluginDescription d;
  // The text before QPI_LINK_OFFSET becomes the lines, split on '\n'; the address comes from the
  // rest of the buffer.
  d.lines = pluginText(buffer.data(), QPI_LINK_OFFSET).split(QLatin1Char('\n'));
  d.link = pluginText(buffer.data() + QPI_LINK_OFFSET, QPI_DESCRIPTION_SIZE - QPI_LINK_OFFSET);
  return d;
}

void PluginHost::openPluginBrowser(int kind) {
  if (plugins(kind).empty()) return;
  // An empty list opens nothing and leaves the previous browser kind.
  browserKind_ = kind == VideoPlugin ? VideoPlugin : ImagePlugin;
  ws().port().openDialog(Dialog::PluginBrowser);
}

// --- running --------------------------------------------------------------------------------

bool PluginHost::RunPlugin(int index, int kind) {
  const std::vector<PluginEntry>& list = plugins(kind);
  // One run at a time: a plug-in cannot start another through the host.
  if (index < 0 || index >= static_cast<int>(list.size()) || PluginRecords::runActive()) return false;
  const PluginEntry entry = list[index];
  Workspace& w = ws();
  PluginRecords records;
  refill(records);

  PluginLibrary library;
  const auto version = library.load(entry.folder, entry.fileName)
                           ? library.function<VersionFn>("QPI_GetPlugInVersion")
                           : nullptr;
  int32_t v = 0;
  if (!version || !guardedCall([&] { v = version(); })) {
    w.ShowMessageBox(17);
    return false;
  }
  // An unknown version ends the run with no message.
  if (v != QPI_VERSION_IMAGE && v != QPI_VERSION_NO_IMAGE) return false;
  if (v == QPI_VERSION_IMAGE && !w.hasImage()) {
    w.ShowMessageBox(18);
    return false;
  }
  const auto execute = library.function<ExecuteFn>("QPI_Execute");
  if (!execute) {
    w.ShowMessageBox(17);
    return false;
  }
  int32_t result = 0;
  bool returned = false;
  {
    // The handler given to Activation routes each callback request to answerRequest with these
    // records. The scope closes before the result is acted on.
    PluginRecords::Activation run(records,
                                  [this, &records](uint32_t r) { return answerRequest(r, records); });
    returned = guardedCall([&] { result = execute(records.root(), PluginRecords::callback()); });
  }
  if (!returned)
    w.ShowMessageBox(17);
  else if (v == QPI_VERSION_IMAGE ? (result & 0xff) != 0 : result == 0 && w.hasImage())
    w.RefreshView();
  emit w.uiStateChanged();
  // True even when the plug-in threw, because QPI_Execute was still called.
  return true;
}

void PluginHost::refill(PluginRecords& records) {
  Workspace& w = ws();
  records.fill(w.CurrentDocument(), w.BackgroundTile, w.TextureImage, w.newImage.width, w.newImage.height);
}

int32_t PluginHost::answerRequest(uint32_t request, PluginRecords& records) {
  Workspace& w = ws();
  switch (request) {
    case QPI_PUSH_UNDO:
    case QPI_COMMIT_IMAGE:
    case QPI_RESTORE_IMAGE:
      // These three need a current image and answer 0 without one.
      if (!w.hasImage()) return 0;
      if (request == QPI_PUSH_UNDO)
        w.PushUndo();
      else if (request == QPI_COMMIT_IMAGE)
        w.CommitImage();
      else
        w.RestoreImage();
      return 1;
    case QPI_NEW_IMAGE:
    case QPI_NEW_SEQUENCE_IMAGE: {
      if (!newDocumentFor(records)) return 0;
      // For QPI_NEW_IMAGE, short-circuiting skips CreateSequence. The records are refilled either
      // way, so the plug-in sees the new document even if making the sequence failed.
      const bool made = request == QPI_NEW_IMAGE || w.CreateSequence();
      refill(records);
      return made ? 1 : 0;
    }
    case QPI_NEW_SEQUENCE: {
      if (!w.hasImage()) return 0;
      const bool made = w.CreateSequence();
      refill(records);
      return made ? 1 : 0;
    }
    case QPI_INSERT_FRAME:
    case QPI_APPEND_FRAME:
    case QPI_GET_FRAME:
    case QPI_RELEASE_FRAME:
      return frameRequest(request, records);
    default:
      // Unknown requests are answered with 1.
      return 1;
  }
}

// The new-image size the plug-in left is checked before it is stored.
bool PluginHost::newDocumentFor(const PluginRecords& records) {
  Workspace& w = ws();
  const std::vector<SettingsStore::Entry> table = SettingsStore::table(w);
  auto inRange = [&table](const char* key, int32_t value) {
    const SettingsStore::Entry* e = SettingsStore::find(table, QLatin1String(key));
    // A key missing from the settings table, or one without a range, counts as out of range.
    return e && e->range && value >= e->range->min && value <= e->range->max;
  };
  if (!inRange("New_Image/Width", records.newWidth()) || !inRange("New_Image/Height", records.newHeight()) ||
      w.firstFreeSlot() < 0) {
    w.ShowMessageBox(6);
    return false;
  }
  // The workspace's new-image size changes only after both values and a free slot have been
  // checked.
  w.newImage.width = records.newWidth();
  w.newImage.height = records.newHeight();
  return w.NewBlankDocument();
}

// Requests 6 to 9 act on the current document's sequence.
int32_t PluginHost::frameRequest(uint32_t request, PluginRecords& records) {
  ImageDocument* d = ws().CurrentDocument();
  if (!d || !d->hasImage() || !d->hasSequence()) return 0;
  const int count = static_cast<int>(d->frames.size());
  // Appending always targets the position after the last frame. The other three use the index the
  // plug-in put in the records.
  const int index = request == QPI_APPEND_FRAME ? count : records.frameIndex();
  if (request == QPI_GET_FRAME || request == QPI_RELEASE_FRAME) {
    // With 3 frames, fetching or releasing index 3 answers 0.
    if (index < 0 || index >= count) return 0;
    if (request == QPI_GET_FRAME)
      records.lendFrame(d->frames[index].picture);
    else
      records.takeBackFrame(d->frames[index].picture);
    return 1;
  }
  // Inserting allows index == count, which appends: with 3 frames, index 3 adds a fourth.
  if (index < 0 || index > count) return 0;
  std::optional<Plane24> picture = copyFrame(records.givenFrame());
  if (!picture) return 0;
  // The delay is clamped before scaling: 25 becomes 250, and a negative delay becomes 0.
  const int delay = std::clamp(records.frameDelay(), 0, MaxFrameDelay) * 10;
  if (!insertFrame(*d, index, SequenceFrame{std::move(*picture), delay})) return 0;
  // The records are updated, so the plug-in sees the new frame list.
  records.updateFrames(*d);
  return 1;
}

}  // namespace q24
