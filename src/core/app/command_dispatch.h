#pragma once
// The workspace's command dispatcher: every menu entry and tool button runs
// SettingsClick with its Tag (or an UntaggedCommand id), and the shell asks
// here whether an entry exists, is enabled and is checked. The check marks
// of the View and Settings menus live here too.

namespace q24 {

class Workspace;

struct ViewMarks {
  bool scrollBars = false;  // "&Scroll bars"
  bool hRuler = false;      // "&Horizontal ruller"
  bool vRuler = false;      // "&Vertical ruller"
  bool pageTabs = true;     // "Page Tabs"
  bool toolbar = true;      // "Toolbar"
  bool toolsRight = true;   // tool panel aligned right
  bool centerImage = false;  // "Center image"
  bool syncActions = true;  // "Synchronize Actions"
  bool useSelections = false;  // "Use selections instead of brush shapes"
};

class CommandDispatch {
 public:
  // Runs the command of a Tag (or an UntaggedCommand id).
  void SettingsClick(int tag);
  // Whether the command exists in this build; commands of features not
  // built yet stay disabled.
  static bool commandBuilt(int id);
  // Whether a menu entry is enabled now.
  bool commandEnabled(int id) const;
  // Check mark of a checkable entry.
  bool commandChecked(int id) const;

  const ViewMarks& marks() const { return marks_; }
  ViewMarks& marksForSettings() { return marks_; }

 protected:
  void toggleMark(int id);

  ViewMarks marks_;

 private:
  Workspace& ws();
  const Workspace& ws() const;
};

}  // namespace q24
