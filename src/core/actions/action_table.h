#pragma once
// The sixteen actions of the action list, as data: the code the apply
// commands and the view's mouse dispatch by, the panel, the status text,
// whether the action can be applied to an area, the view's popup, and the
// module that does the work. The table is the one registration list: a
// built action is a row with a factory.

#include <cstddef>
#include <span>

#include "actions/action_module.h"

namespace q24 {

// The stroke-shape popup an action gives the current view.
enum class ActionPopup {
  SelectionAware,    // PMenu17 while selections replace brush shapes, else PMenu12
  MasqueradeMarker,  // selection-aware while the masquerade marker mode is on, else none
  PMenu11,
  PMenu14,
  None,
  ByModule,  // ActionModule::viewPopup says, again after each refreshViewPopup
};

struct ActionEntry {
  const char* listText;
  int kind;  // CurrentActionKind
  const char* panelClass;
  const char* status;  // status panel 0
  bool areaApply;      // ApplyAllowed
  ActionPopup popup;
  bool diadic;  // the diadic entries of the Images menu are offered
  ActionFactory make;  // null while the action is not built
};

inline constexpr int ActionCount = 16;
inline constexpr int DrawActionKind = 8;

std::span<const ActionEntry> actionTable();
// nullptr outside 0..15.
const ActionEntry* actionEntry(int index);

}  // namespace q24
