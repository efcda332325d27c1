/*
 * Keeps the fixed table of user parameter file kinds, finds kinds by code or extension, lists a
 * folder's files per kind, and writes and reads the files themselves. A file is a 30-byte Latin-1
 * description followed by the kind's blocks in table order. A save builds the whole byte image
 * first, keeps the tail of a longer existing file, and hands the result to replaceFile. A read
 * returns the description and, when asked, copies the blocks into the caller's spans.
 */
#include "files/user_files.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

namespace q24 {

namespace {

// Table order is the index order used by userFileKindIndex and UserFileLists. Only the first
// blockCount sizes are used: .CEL has a body of 5076+4680+9+36+832 = 10633 bytes, .QBR one of
// 564+520 = 1084.
constexpr UserFileKind Kinds[UserFileKindCount] = {
    {33, "Save 3x3 user defined filter...", ".F33", {240}, 1, false},
    {77, "Save 7x7 user defined convolution...", ".F77", {240}, 1, false},
    {44, "Save user defined LUT...", ".LUT", {1024}, 1, false},
    {55, "Save Color Twist user defined matrix...", ".C44", {132}, 1, false},
    {66, "Save user defined palette...", ".QPL", {3084}, 1, false},
    {88, "Save cells configuration...", ".CEL", {5076, 4680, 9, 36, 832}, 5, true},
    {99, "Save brush configuration...", ".QBR", {564, 520}, 2, true},
};

// Padding before truncating gives exactly DescriptionSize bytes: "Edge" becomes "Edge" plus 26
// blanks, and a 40-character text loses its last 10.
QByteArray descriptionField(const QString& description) {
  QByteArray field = description.toLatin1();
  field.append(QByteArray(DescriptionSize, ' '));
  field.truncate(DescriptionSize);
  return field;
}

// A file name must stay a plain name inside the folder.
bool plainName(const QString& name) {
  // Both separators and NUL are refused on every platform, so the name cannot reach a subfolder or
  // a parent.
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QChar(0));
}

}  // namespace

// Sums only the used blocks. Unused array slots are not counted even if they are nonzero.
int UserFileKind::bodySize() const {
  int n = 0;
  for (int i = 0; i < blockCount; ++i) n += blocks[i];
  return n;
}

std::span<const UserFileKind> userFileKinds() { return Kinds; }

// Linear search that returns the first match, or nullptr for an unknown code.
const UserFileKind* userFileKindByCode(int code) {
  for (const UserFileKind& k : Kinds)
    if (k.code == code) return &k;
  return nullptr;
}

// The extension includes the dot and case is ignored, so ".f33" finds the .F33 kind.
const UserFileKind* userFileKindByExtension(const QString& extension) {
  for (const UserFileKind& k : Kinds)
    if (extension.compare(QLatin1String(k.extension), Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

// Pointer difference into Kinds, so `kind` must be an element of the table, as returned by the
// functions above.
int userFileKindIndex(const UserFileKind& kind) { return static_cast<int>(&kind - Kinds); }

bool UserFileLists::rebuild(const QString& folder) {
  // Clearing first means a folder that cannot be listed leaves every list empty instead of stale.
  for (QStringList& l : lists) l.clear();
  const QDir dir(folder);
  if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) return false;
  for (const UserFileKind& k : Kinds) {
    const QStringList names =
        dir.entryList({QStringLiteral("*") + QLatin1String(k.extension)}, QDir::Files, QDir::Name);
    QStringList& list = lists[userFileKindIndex(k)];
    for (const QString& n : names) list << dir.absoluteFilePath(n);
  }
  return true;
}

WriteStatus saveUserFile(const QString& folder, const QString& name, const QString& description,
                         const UserFileKind& kind, std::span<const std::span<const uint8_t>> body) {
  const QString trimmed = name.trimmed();
  // The check runs on the trimmed name, so " a " saves as "a" while "  " is refused as empty.
  if (!plainName(trimmed)) return WriteStatus::failure(QStringLiteral("not a plain file name"));
  const QString path = QDir(folder).absoluteFilePath(trimmed + QLatin1String(kind.extension));
  QByteArray bytes = descriptionField(description);
  // Blocks with no matching span stay all zeros. Longer spans are cut to the block size.
  for (int i = 0; i < kind.blockCount; ++i) {
    QByteArray block(kind.blocks[i], '\0');
    if (i < static_cast<int>(body.size())) {
      const std::span<const uint8_t> b = body[i];
      std::copy_n(b.begin(), std::min<size_t>(b.size(), kind.blocks[i]), block.begin());
    }
    bytes.append(block);
  }
  // An existing file is written over from its start, not shortened: what
  // lies beyond the new bytes stays.
  if (QFile old(path); old.exists()) {
    // An existing file that cannot be read aborts the save, so its tail is never silently dropped.
    if (!old.open(QIODevice::ReadOnly)) return WriteStatus::failure(old.errorString());
    // Example: a 300-byte .F33 file saved anew (30+240 = 270 bytes) keeps its bytes 270..299.
    if (old.size() > bytes.size()) {
      old.seek(bytes.size());
      const QByteArray tail = old.readAll();
      if (old.error() != QFileDevice::NoError) return WriteStatus::failure(old.errorString());
      bytes.append(tail);
    }
  }
  return replaceFile(path, bytes);
}

QString readUserFile(const QString& path, const UserFileKind& kind, std::span<const std::span<uint8_t>> body) {
  QFile file(path.trimmed());
  // "?" marks a file that is missing or cannot be opened.
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  // The description ends at the first NUL. A file shorter than 30 bytes yields whatever is there.
  QByteArray head = file.read(DescriptionSize);
  const int zero = head.indexOf('\0');
  if (zero >= 0) head.truncate(zero);
  QString description = QString::fromLatin1(head);
  if (body.empty()) return description;
  // Blocks are read whole first: a kind whose short blocks are invalid is
  // then left untouched instead of half loaded.
  std::vector<QByteArray> blocks;
  bool complete = true;
  for (int i = 0; i < kind.blockCount; ++i) {
    blocks.push_back(file.read(kind.blocks[i]));
    if (blocks.back().size() < kind.blocks[i]) complete = false;
  }
  // "0" is returned with every body span untouched.
  if (!complete && kind.shortIsInvalid) return QStringLiteral("0");
  for (int i = 0; i < kind.blockCount && i < static_cast<int>(body.size()); ++i) {
    const std::span<uint8_t> b = body[i];
    // Only the bytes actually read are copied, so the rest of a span keeps its old contents. Spans
    // beyond blockCount are ignored.
    std::copy_n(blocks[i].begin(), std::min<size_t>(b.size(), blocks[i].size()), b.begin());
  }
  return description;
}

}  // namespace q24
