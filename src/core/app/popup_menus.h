#pragma once
// The view's popup menus and the action list, as data. Each popup is a radio
// group whose checked item is a setting the actions read.

#include <span>

namespace q24 {

enum class PopupMenu {
  PMenu11,
  PMenu12,
  PMenu13,
  PMenu14,
  PMenu15,
  PMenu16,
  PMenu17,
  WarpFields_pop,
  WarpMesh_pop,
};
inline constexpr int PopupMenuCount = 9;

struct PopupItem {
  const char* caption;
  int tag;
};

struct PopupMenuEntry {
  PopupMenu menu;
  const char* name;  // as the headless driver names it
  std::span<const PopupItem> items;
  int checkedAtStart;  // -1: the items are commands, nothing is checked
};

std::span<const PopupMenuEntry> popupMenus();
const PopupMenuEntry& popupMenu(PopupMenu menu);
// nullptr for an unknown name.
const PopupMenuEntry* findPopupMenu(const char* name);

// The shape code the stroke engine reads for each item of PMenu12.
int drawingShapeCode(int pmenu12Item);

}  // namespace q24
