#pragma once
// The sixteen actions of the action list, as data: the code the apply
// commands and the view's mouse dispatch by, the panel, the status text,
// whether the action can be applied to an area, and the view's popup.

#include <cstddef>
#include <span>

namespace q24 {

// The stroke-shape popup an action gives the current view.
enum class ActionPopup {
  SelectionAware,    // PMenu17 while selections replace brush shapes, else PMenu12
  MasqueradeMarker,  // selection-aware while the masquerade marker mode is on, else none
  PMenu11,
  PMenu14,
  None,
};

struct ActionEntry {
  const char* listText;
  int kind;  // CurrentActionKind
  const char* panelClass;
  const char* status;  // status panel 0
  bool areaApply;      // ApplyAllowed
  ActionPopup popup;
  bool diadic;  // the diadic entries of the Images menu are offered
};

inline constexpr int ActionCount = 16;
inline constexpr int DrawActionKind = 8;

std::span<const ActionEntry> actionTable();
// nullptr outside 0..15.
const ActionEntry* actionEntry(int index);

// An action parameter: the control that edits it, its range and default.
// The start-up reset, the headless `set` and the panel read these tables.
template <typename Settings>
struct ActionParameter {
  const char* name;
  int min, max, defaultValue;
  int Settings::*field;
};

// Every parameter of a table at its default.
template <typename Settings, size_t N>
void resetParameters(Settings& s, const ActionParameter<Settings> (&table)[N]) {
  for (const auto& p : table) s.*p.field = p.defaultValue;
}

}  // namespace q24
