#pragma once
// The menu commands and tool buttons of the main window, as data: every
// entry carries its menu, caption, Tag and shortcut. The shell builds its
// menus from this table and the headless driver dispatches by the same Tags.

#include <span>

namespace q24 {

// Entries without a Tag get these ids; real Tags are positive.
enum UntaggedCommand {
  CmdExit = -1,
  CmdZoomIn = -2,
  CmdZoomOut = -3,
  CmdResetZoom = -4,
  CmdCenterImage = -5,
  CmdUseSelections = -6,
  CmdBrowseQpi = -7,
  CmdBrowseQpv = -8,
  CmdRedo = -9,
};

enum class Menu { File, Edit, Image, Settings, View, Images, Miscellaneous, Help };

// Submenus that hold other entries or are filled at run time.
enum class Submenu {
  None,
  ImportMaskChannel,  // Edit: "Import mask - single channel"
  Reopen,             // File: recently used files
  QpiPlugins,         // Miscellaneous: "QPI type plug-ins"
  QpvPlugins,         // Miscellaneous: "QPV type plug-ins"
};

struct CommandEntry {
  int id;  // the Tag, or an UntaggedCommand
  Menu menu;
  const char* caption;
  const char* shortcut;  // in the form QKeySequence reads; "" for none
  bool needsImage;
  bool checkable;
  bool checkedAtStart;
  bool separatorBefore;
  Submenu submenu;  // the entry lives in this submenu of its menu
};

// What a menu entry, tool button or action-list row says while the feature
// behind it is not built: it stays disabled and tells why.
inline constexpr const char* NotBuiltYet = "Not available yet";

// Every menu entry, menu by menu in the order they are shown.
std::span<const CommandEntry> commandTable();
const CommandEntry* findCommand(int id);

// Captions of the submenus themselves, and where they stand: before the entry
// with this id in their menu, below that entry's separator unless
// `aboveSeparator`.
struct SubmenuEntry {
  Submenu submenu;
  Menu menu;
  const char* caption;
  int before;
  bool aboveSeparator;
};
std::span<const SubmenuEntry> submenuTable();

// Tool buttons of the tool panel, in order. `id` is the command they run
// (CmdCenterImage and CmdUseSelections for the two toggles).
struct ToolButton {
  const char* hint;
  int id;
  bool toggle;
};
std::span<const ToolButton> toolButtons();

// The menu titles as shown.
const char* menuTitle(Menu menu);

}  // namespace q24
