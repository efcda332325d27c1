/*
 * Serialises the sixty-entry filter record as little-endian bytes and implements the list
 * behaviour shared by the kernel modules. Choosing a built-in kernel or a user file fills the
 * record and shows it on the panel. The mode switch re-chooses from whichever list it turns to,
 * and Save takes the panel into the record before opening the save dialog.
 */
#include "actions/filter_record.h"

#include "app/workspace.h"
#include "files/user_files.h"

namespace q24 {

std::vector<uint8_t> filterFileBody(const FilterRecord& record) {
  std::vector<uint8_t> body;
  body.reserve(FilterBodySize);
  for (int32_t x : record.v) {
    const auto u = static_cast<uint32_t>(x);
    // Bytes are written least significant first, so -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return body;
}

void readFilterFileBody(FilterRecord& record, std::span<const uint8_t> body) {
  for (size_t n = 0; n < record.v.size() && 4 * n + 4 <= body.size(); ++n) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{body[4 * n + i]} << (8 * i);
    record.v[n] = static_cast<int32_t>(u);
  }
}

// --- the lists ---------------------------------------------------------------------

KernelFileAction::KernelFileAction(Workspace& ws, int userFileKind) : ActionModule(ws), userFileKind_(userFileKind) {
  // Registers this kind's body writer and reader; the reader ignores a file with other than one
  // block.
  ws.userFileBodies[userFileKindIndex(*userFileKindByCode(userFileKind))] = {
      [this] { return std::vector<std::vector<uint8_t>>{filterFileBody(record_)}; },
      [this](const std::vector<std::vector<uint8_t>>& blocks) {
        if (blocks.size() == 1) readFilterFileBody(record_, blocks[0]);
      }};
}

QStringList KernelFileAction::userFiles() const { return ws_.userFiles().of(*userFileKindByCode(userFileKind_)); }

void KernelFileAction::reset() {
  parameters().reset();
  record_ = {};
  takeRecord();
}

void KernelFileAction::chooseBuiltIn(const Lists& l) {
  loadBuiltIn(l.builtIn);
  showRecord();
  l.userMode = 0;
}

void KernelFileAction::chooseUserFile(const Lists& l) {
  l.userMode = 1;
  const QStringList files = userFiles();
  if (l.user < 0 || l.user >= files.size()) return;
  // A file gone since the list was made leaves the record; the panel shows it again.
  ws_.ReadUserFile(files[l.user], true);
  showRecord();
}

void KernelFileAction::parameterChanged(const ParamDecl& p) {
  const Lists l = lists();
  // Flipping the mode switch reloads the current choice of the list it switches to.
  if (&p == l.builtInRow)
    chooseBuiltIn(l);
  else if (&p == l.userRow)
    chooseUserFile(l);
  else if (&p == l.modeRow)
    l.userMode ? chooseUserFile(l) : chooseBuiltIn(l);
}

void KernelFileAction::buttonClicked(const ParamDecl& p) {
  if (&p != lists().saveRow) return;
  // The record is taken from the panel first, so the saved body holds the values shown.
  takeRecord();
  ws_.openUserSave(userFileKind_);
}

bool KernelFileAction::controlShown(const ParamDecl& p) const {
  // lists() only points at rows and settings; nothing is changed here.
  const Lists l = const_cast<KernelFileAction*>(this)->lists();
  // Only one of the two lists is shown at a time, following userMode.
  if (&p == l.builtInRow) return l.userMode == 0;
  if (&p == l.userRow) return l.userMode != 0;
  return true;
}

}  // namespace q24
