#pragma once
// User-defined parameter files: named parameter sets of seven kinds in one
// folder, each a 30-byte description followed by the kind's fixed body.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

#include "files/safe_write.h"

namespace q24 {

struct UserFileKind {
  int code;             // the kind number tools pass to the save dialog
  const char* caption;  // of the save dialog
  const char* extension;
  std::array<int, 5> blocks;  // the body, written block after block
  int blockCount;
  bool shortIsInvalid;  // a short block makes the description "0"
  int bodySize() const;
};

inline constexpr int UserFileKindCount = 7;
inline constexpr int DescriptionSize = 30;

// The kinds in the order of the lists: .F33, .F77, .LUT, .C44, .QPL, .CEL, .QBR.
std::span<const UserFileKind> userFileKinds();
const UserFileKind* userFileKindByCode(int code);
const UserFileKind* userFileKindByExtension(const QString& extension);
// Index of a kind in userFileKinds().
int userFileKindIndex(const UserFileKind& kind);

// Full paths of the files of each kind, in userFileKinds() order.
struct UserFileLists {
  std::array<QStringList, UserFileKindCount> lists;
  const QStringList& of(const UserFileKind& kind) const { return lists[userFileKindIndex(kind)]; }
  // Refills every list from the folder; false when the folder cannot be
  // listed (the lists are then empty).
  bool rebuild(const QString& folder);
};

// Writes folder/<trimmed name><extension>: the description filled with
// blanks and cut to 30 characters, then the body blocks (each padded with
// zeros or cut to its size). An existing file is overwritten from its start
// and keeps any longer tail; it is replaced only by a complete file
// (replaceFile). Names that are empty or would leave the folder are refused.
WriteStatus saveUserFile(const QString& folder, const QString& name, const QString& description,
                         const UserFileKind& kind, std::span<const std::span<const uint8_t>> body);

// The description of a file ("?" when it cannot be opened). With `body`
// (one span per block) the blocks are read too: the bytes present are used
// and the rest of each block is left as it was. For kinds whose short blocks
// are invalid a short file gives "0" and leaves every block untouched.
QString readUserFile(const QString& path, const UserFileKind& kind,
                     std::span<const std::span<uint8_t>> body = {});

}  // namespace q24
