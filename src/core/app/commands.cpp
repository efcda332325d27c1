/*
 * Holds the main window's menu entries, submenu placements and tool buttons as constant tables,
 * and hands them out read-only as spans, with a lookup by id and the menu titles. A command's id
 * is either a positive Tag or a negative UntaggedCommand, so the shell's menus and dispatch by Tag
 * read the same rows. Submenu rows name the entry they stand before by its id, and tool buttons
 * name the command they run the same way, so an id changed in Commands must also be changed in
 * Submenus and Buttons.
 */
#include "app/commands.h"


namespace q24 {

namespace {

// These three names all have the value true; they only make the positional bools in Commands
// readable, so one put in another's field still compiles.
constexpr bool Img = true;    // needs an image
constexpr bool Chk = true;    // checkable
constexpr bool Sep = true;    // separator before
// Marks an entry shown directly in its menu rather than inside a submenu.
constexpr auto NoSub = Submenu::None;

// Rows are in display order, grouped by menu; after the shortcut come needsImage, checkable,
// checkedAtStart, separatorBefore and submenu. For example, {203, ..., false, Chk, true, Sep} is
// an entry that needs no image, can be checked, starts checked and has a separator above it. A
// single & marks the mnemonic letter and && shows a literal ampersand, as Qt menus read them. The
// ids here are distinct; findCommand returns the first match, so a later row with a repeated id
// would never be found.
constexpr CommandEntry Commands[] = {
    // File
    {1, Menu::File, "&New...", "Ctrl+N", false, false, false, false, NoSub},
    {2, Menu::File, "&Open...", "Ctrl+O", false, false, false, false, NoSub},
    {93, Menu::File, "Browse...", "", false, false, false, Sep, NoSub},
    {94, Menu::File, "Slide Show...", "", false, false, false, false, NoSub},
    {97, Menu::File, "Clone image", "", Img, false, false, Sep, NoSub},
    {8, Menu::File, "&Close", "", Img, false, false, false, NoSub},
    {96, Menu::File, "Close All", "", Img, false, false, false, NoSub},
    {9, Menu::File, "Acquire", "", false, false, false, Sep, NoSub},
    {10, Menu::File, "Select source...", "", false, false, false, false, NoSub},
    {3, Menu::File, "&Save", "Ctrl+S", Img, false, false, Sep, NoSub},
    {4, Menu::File, "Save &As...", "Ctrl+A", Img, false, false, false, NoSub},
    {5, Menu::File, "&Revert", "Ctrl+R", Img, false, false, false, NoSub},
    {91, Menu::File, "Create V/A sequence", "", Img, false, false, Sep, NoSub},
    {92, Menu::File, "Close V/A sequence", "", Img, false, false, false, NoSub},
    {6, Menu::File, "Print", "Ctrl+P", Img, false, false, Sep, NoSub},
    {7, Menu::File, "Preferences...", "", false, false, false, Sep, NoSub},
    {CmdExit, Menu::File, "E&xit", "", false, false, false, Sep, NoSub},
    // Edit
    {11, Menu::Edit, "&Undo", "Ctrl+Z", false, false, false, false, NoSub},
    {CmdRedo, Menu::Edit, "Redo", "Ctrl+Shift+Z", false, false, false, false, NoSub},
    {12, Menu::Edit, "Copy image to clipboard", "Ctrl+C", Img, false, false, Sep, NoSub},
    {121, Menu::Edit, "Paste as new image", "", false, false, false, false, NoSub},
    {122, Menu::Edit, "Paste resized", "", Img, false, false, false, NoSub},
    {123, Menu::Edit, "Paste positioned", "", Img, false, false, false, NoSub},
    {13, Menu::Edit, "Empty clipboard", "Ctrl+E", false, false, false, false, NoSub},
    {14, Menu::Edit, "Clear Image", "Ctrl+D", Img, false, false, Sep, NoSub},
    {15, Menu::Edit, "Apply action on image", "Ctrl+Insert", false, false, false, Sep, NoSub},
    {16, Menu::Edit, "Apply action on contour", "Shift+Insert", false, false, false, false, NoSub},
    {17, Menu::Edit, "Apply action through mask", "Ctrl+M", false, false, false, false, NoSub},
    {18, Menu::Edit, "Invert Mask", "Ctrl+Alt+M", Img, false, false, Sep, NoSub},
    {19, Menu::Edit, "Invert Contour", "Ctrl+Alt+E", Img, false, false, false, NoSub},
    {101, Menu::Edit, "Mask image with background tile", "Ctrl+Alt+T", Img, false, false, Sep, NoSub},
    {102, Menu::Edit, "Auto mask image", "Ctrl+Alt+A", Img, false, false, false, NoSub},
    {103, Menu::Edit, "Export mask", "", Img, false, false, Sep, NoSub},
    {104, Menu::Edit, "Import mask - average channels", "", Img, false, false, false, NoSub},
    {1051, Menu::Edit, "Blue channel", "", Img, false, false, false, Submenu::ImportMaskChannel},
    {1052, Menu::Edit, "Green channel", "", Img, false, false, false, Submenu::ImportMaskChannel},
    {1053, Menu::Edit, "Red channel", "", Img, false, false, false, Submenu::ImportMaskChannel},
    // Image
    {71, Menu::Image, "Decrease colors number (palette)...", "", Img, false, false, false, NoSub},
    {72, Menu::Image, "Reduce color bits...", "", Img, false, false, false, NoSub},
    {73, Menu::Image, "Flip image", "", Img, false, false, Sep, NoSub},
    {74, Menu::Image, "Mirror image", "", Img, false, false, false, NoSub},
    {75, Menu::Image, "Resize image...", "", Img, false, false, Sep, NoSub},
    {76, Menu::Image, "Rotate image...", "", Img, false, false, false, NoSub},
    {77, Menu::Image, "Enlarge canvas/margins cut-off...", "", Img, false, false, false, NoSub},
    {78, Menu::Image, "Tile image...", "", Img, false, false, false, NoSub},
    {79, Menu::Image, "Image negative", "", Img, false, false, Sep, NoSub},
    {701, Menu::Image, "Grayscale (halftone) image...", "", Img, false, false, false, NoSub},
    // Settings
    {21, Menu::Settings, "Brush specifications...", "F2", false, false, false, false, NoSub},
    {22, Menu::Settings, "Restrictions... ", "F3", false, false, false, false, NoSub},
    {23, Menu::Settings, "Transparency && channels...", "F4", false, false, false, false, NoSub},
    {24, Menu::Settings, "Contour definition...", "F5", false, false, false, false, NoSub},
    {25, Menu::Settings, "Autobrush parameters...", "F6", false, false, false, false, NoSub},
    {26, Menu::Settings, "Shadow settings...", "F7", false, false, false, false, NoSub},
    {29, Menu::Settings, "Background Tiles...", "F8", false, false, false, Sep, NoSub},
    {201, Menu::Settings, "Palette settings...", "Shift+F2", false, false, false, false, NoSub},
    {202, Menu::Settings, "Textures...", "Shift+F3", false, false, false, false, NoSub},
    {28, Menu::Settings, "Reset all settings to default", "", false, false, false, Sep, NoSub},
    {203, Menu::Settings, "Synchronize Actions", "", false, Chk, true, Sep, NoSub},
    {CmdUseSelections, Menu::Settings, "Use selections instead of brush shapes", "", false, Chk,
     false, false, NoSub},
    // View
    {31, Menu::View, "&Scroll bars", "", false, Chk, false, false, NoSub},
    {32, Menu::View, "&Horizontal ruller", "", false, Chk, false, false, NoSub},
    {33, Menu::View, "&Vertical ruller", "", false, Chk, false, false, NoSub},
    {311, Menu::View, "Page Tabs", "", false, Chk, true, false, NoSub},
    {34, Menu::View, "Toolbar", "Ctrl+Y", false, Chk, true, Sep, NoSub},
    {310, Menu::View, "Toggle toolbar left/right", "Ctrl+L", false, false, false, false, NoSub},
    {CmdZoomIn, Menu::View, "Zoom In", "F9", Img, false, false, Sep, NoSub},
    {CmdZoomOut, Menu::View, "Zoom Out", "F10", Img, false, false, false, NoSub},
    {CmdResetZoom, Menu::View, "Reset to 1:1", "F11", Img, false, false, false, NoSub},
    {38, Menu::View, "Float zooming...", "F12", Img, false, false, false, NoSub},
    {CmdCenterImage, Menu::View, "Center image", "Ctrl+I", false, Chk, false, Sep, NoSub},
    {95, Menu::View, "Dock/undock current image", "", Img, false, false, false, NoSub},
    // Images
    {51, Menu::Images, "Next Image (forward)", "Ctrl+F", false, false, false, false, NoSub},
    {52, Menu::Images, "Previous Image (backward)", "Ctrl+B", false, false, false, false, NoSub},
    {53, Menu::Images, "Diadic on images", "Ctrl+Alt+I", false, false, false, Sep, NoSub},
    {54, Menu::Images, "Diadic through contour", "Ctrl+Alt+J", false, false, false, false, NoSub},
    {55, Menu::Images, "Diadic through mask", "Ctrl+Alt+K", false, false, false, false, NoSub},
    // Miscellaneous
    {61, Menu::Miscellaneous, "Image hidden data", "Ctrl+H", Img, false, false, false, NoSub},
    {62, Menu::Miscellaneous, "Edge detectors", "", false, false, false, false, NoSub},
    {CmdBrowseQpi, Menu::Miscellaneous, "Browse QPI plug-ins", "", false, false, false, Sep, NoSub},
    {CmdBrowseQpv, Menu::Miscellaneous, "Browse QPV plug-ins", "", false, false, false, Sep, NoSub},
    // Help
    {41, Menu::Help, "&About...", "", false, false, false, false, NoSub},
    {43, Menu::Help, "&Help Topics", "", false, false, false, false, NoSub},
    {42, Menu::Help, "&Tutorial", "", false, false, false, false, NoSub},
};

// Each row puts a submenu in its menu just before the entry whose id is `before`. Reopen sits
// before CmdExit with aboveSeparator true, so it lands above the separator that Exit carries; the
// plug-in submenus sit before their Browse entries with aboveSeparator false, so they land between
// each separator and its Browse entry.
constexpr SubmenuEntry Submenus[] = {
    {Submenu::ImportMaskChannel, Menu::Edit, "Import mask - single channel", 1051, false},
    // The recently used files stand above the separator over "E&xit".
    {Submenu::Reopen, Menu::File, "Reopen", CmdExit, true},
    {Submenu::QpiPlugins, Menu::Miscellaneous, "QPI type plug-ins", CmdBrowseQpi, false},
    {Submenu::QpvPlugins, Menu::Miscellaneous, "QPV type plug-ins", CmdBrowseQpv, false},
};

// Each button runs the Commands row with the same id, and every id listed here has such a row. The
// two buttons marked as toggles run CmdCenterImage and CmdUseSelections, which are also the
// checkable rows in Commands.
constexpr ToolButton Buttons[] = {
    {"New|", 1, false},
    {"Open|", 2, false},
    {"Save|", 3, false},
    {"Save as|", 4, false},
    {"Print|", 6, false},
    {"Acquire|", 9, false},
    {"Zoom in|", CmdZoomIn, false},
    {"Zoom out|", CmdZoomOut, false},
    {"Zoom float|", 38, false},
    {"Center image on/off|", CmdCenterImage, true},
    {"Background tiles|", 29, false},
    {"Textures", 202, false},
    {"Brushes|", 21, false},
    {"Restrictions|", 22, false},
    {"Transparency & channels", 23, false},
    {"Contour|", 24, false},
    {"Autobrush parameters|", 25, false},
    {"Shadow|", 26, false},
    {"Undo|", 11, false},
    {"Revert|", 5, false},
    {"Panic button|", 28, false},
    {"Toggle brush/selection|", CmdUseSelections, true},
};

}  // namespace

// The span covers the whole static array, so it stays valid for the life of the program.
std::span<const CommandEntry> commandTable() { return Commands; }

// Does a linear scan in table order. For example, findCommand(CmdCenterImage) finds "Center
// image", while findCommand(0) returns nullptr because no row has id 0.
const CommandEntry* findCommand(int id) {
  for (const CommandEntry& c : Commands)
    if (c.id == id) return &c;
  return nullptr;
}

// The span covers the whole static Submenus array.
std::span<const SubmenuEntry> submenuTable() { return Submenus; }

// The span covers the whole static Buttons array, in panel order.
std::span<const ToolButton> toolButtons() { return Buttons; }

// The switch covers every Menu enumerator. The empty string after it is reached only for a value
// outside them, such as one cast from an int. "Images" and "Miscellaneous" carry no &, so they get
// no mnemonic.
const char* menuTitle(Menu menu) {
  switch (menu) {
    case Menu::File: return "&File";
    case Menu::Edit: return "&Edit";
    case Menu::Image: return "&Image";
    case Menu::Settings: return "&Settings";
    case Menu::View: return "&View";
    case Menu::Images: return "Images";
    case Menu::Miscellaneous: return "Miscellaneous";
    case Menu::Help: return "&Help";
  }
  return "";
}

}  // namespace q24
