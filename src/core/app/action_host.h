#pragma once
// The workspace's action host: the modules of the action list, the current
// action with its panel's life (the shell builds the panel), the view's
// stroke-shape popup, the apply commands and prepareAction's captured
// effects. It dispatches through ActionModule and names no action.

#include <array>
#include <memory>

#include "actions/action_module.h"
#include "actions/action_table.h"
#include "actions/pixel_contract.h"
#include "app/popup_menus.h"
#include "paint/blend_modes.h"
#include "paint/restrictions.h"

namespace q24 {

class Workspace;
struct ImageDocument;

class ActionHost {
 public:
  // Code of the current action (actionTable's kind) and whether it can be
  // applied to an area; both change only when an action is selected.
  int CurrentActionKind = 8;
  bool ApplyAllowed = true;
  // The row whose action was selected last (the Tag of ActionBook); -1
  // before the first selection.
  int lastAction() const { return lastAction_; }
  // A click on a row of the action list, then the action page shown.
  void selectAction(int index);
  // The action list and the two-page ActionBook: a click on a row (its Tag
  // := the row, the action page shown), the page shown, and action_btn,
  // which shows the other page. Showing the action page selects the row's
  // action unless it is the selected one.
  void actionListClick(int row);
  void setActionBookPage(int page);
  void actionButtonClick();
  int actionListTag() const { return actionListTag_; }
  int actionBookPage() const { return actionBookPage_; }
  // The three diadic entries are offered (Draw and Pixels shifting).
  bool diadicAllowed() const { return diadicAllowed_; }

  // The module of a row of the action list; null for an action not built yet.
  ActionModule* actionModule(int index) const;
  // The module of the selected action; null when it has none.
  ActionModule* currentModule() const { return actionModule(lastAction_); }
  // The registered module of a type.
  template <typename A>
  A* findAction() const {
    for (const auto& m : modules_)
      if (auto* a = dynamic_cast<A*>(m.get())) return a;
    return nullptr;
  }
  // A parameter of an action changed through its control or a script:
  // stored, then what the control's change runs; the panel shows it.
  void setActionParameter(ActionModule& action, const ParamDecl& p, double value);
  // A button of an action's panel, pressed by the user or a script.
  void clickActionButton(ActionModule& action, const ParamDecl& p);

  // The view's stroke-shape popup; none for some actions.
  bool viewHasPopup() const { return viewHasPopup_; }
  PopupMenu currentPopup() const { return currentPopup_; }
  int popupChecked(PopupMenu menu) const { return popupChecked_[static_cast<int>(menu)]; }
  // Checks an item of a popup menu as a click would; PMenu15's items run
  // their commands.
  void popupClick(PopupMenu menu, int item);
  // The current action's module changed the popup it wants.
  void refreshViewPopup() { setUpViewPopup(lastAction_); }

  // prepareAction of the current action for a stroke pressed at (x, y) on
  // a document, or for an apply command: the effects are captured, the
  // action colour is the foreground colour, then the module binds its step.
  // False for an action that has none.
  bool prepareAction(ImageDocument& d, int x, int y);
  // g of the blend modes "Bump" and "Bump color": 1 at start; pixel
  // shifting's prepareAction sets it and the blend modes of every action
  // read it, also after that action was left.
  double BumpScale = 1.0;
  // Blend mode `index` with an edit style, bound to what prepareAction
  // captured (channel limits, divisor), the background colour, the bump
  // scale and the random generator.
  BlendModeParams blendModeParams(int index, bool complement, int bitShift);
  // The restriction of the settings with the colours of now.
  RestrictionTest restrictionTest();
  // Steps 1 and 2 of a whole-image routine: the current document when it
  // holds a picture (else null, and nothing is done), then prepareAction and
  // the undo step in the order the action's Part gives.
  enum class WholeImageOrder { PrepareFirst, UndoFirst };
  ImageDocument* startWholeImage(WholeImageOrder order);
  // ReportProgress as a whole-image pass calls it.
  ProgressFn passProgress();
  // Steps 4 to 6 of the per-pixel pattern of the whole-image routines, after
  // the action prepared and pushed its undo step in its own order:
  // WholeImagePixelPass of `op` with progress, then endPixelPattern. An Esc
  // keeps the rows done.
  void runPixelPattern(ImageDocument& d, PixelOp& op);
  // The transparency mix of Backup back into Image, CommitImage, RefreshView.
  void endPixelPattern(ImageDocument& d);
  // The end of a whole-image filter whose result is in Backup: with no
  // transparency, every channel enabled and no jitter, bit noise or
  // restriction RestoreImage makes it the picture, otherwise
  // BlendResultIntoImage and CommitImage; then RefreshView.
  void endResultBlend(ImageDocument& d);

 protected:
  ActionHost();
  ~ActionHost();
  void makeModules();
  // The start-up state: no action selected, every action's parameters at
  // their defaults.
  void resetActions();
  void SelectAction(int index);
  void setUpViewPopup(int index);
  void setViewPopup(bool present, PopupMenu menu);
  // "Apply action on image" (Tag 15).
  void applyOnImage();
  // Tells every module that a slot's picture goes.
  void pictureGone(int slot);

 private:
  Workspace& ws();

  std::array<std::unique_ptr<ActionModule>, ActionCount> modules_;
  int lastAction_ = -1;
  int actionListTag_ = 0;
  int actionBookPage_ = 0;
  bool diadicAllowed_ = true;
  bool viewHasPopup_ = true;
  PopupMenu currentPopup_ = PopupMenu::PMenu12;
  std::array<int, PopupMenuCount> popupChecked_{};
};

}  // namespace q24
