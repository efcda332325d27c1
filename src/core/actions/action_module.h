#pragma once
// What an action supplies to the framework. An action is one module: it
// owns its settings and declares them once (parameters.h), binds its pixel
// step in prepare() once per stroke or apply command, may run a whole-image
// routine, and may add to the view's mouse (the clone source of Draw, the
// drags of the actions with handlers of their own). The framework (the
// workspace's action host) owns the current action, the panel's life, the
// captured effects, the popups and the walks; it never names an action.
//
// Every hook has a default that does nothing, so a module overrides only
// what its action has.

#include <memory>
#include <optional>
#include <string>

#include "actions/parameters.h"
#include "app/popup_menus.h"

namespace q24 {

class Workspace;
struct ImageDocument;

struct KeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

class ActionModule {
 public:
  explicit ActionModule(Workspace& ws) : ws_(ws) {}
  virtual ~ActionModule() = default;
  ActionModule(const ActionModule&) = delete;
  ActionModule& operator=(const ActionModule&) = delete;

  // The declaration over this action's settings; empty for an action
  // without parameters.
  virtual ParamBlock parameters() { return {}; }
  // At start-up: every parameter at its default, then what else the action
  // keeps for the whole run.
  virtual void reset() { parameters().reset(); }
  // A parameter was set by its control or by a script: what the control's
  // change runs besides storing the value.
  virtual void parameterChanged(const ParamDecl&) {}
  // A button of the panel was pressed, by the user or by a script.
  virtual void buttonClicked(const ParamDecl&) {}
  // Whether the panel shows and enables a control now (a mode's own
  // controls, say); asked again after every change.
  virtual bool controlShown(const ParamDecl&) const { return true; }
  virtual bool controlEnabled(const ParamDecl&) const { return true; }
  // A control's caption now (captions that follow a mode); the declared one by default.
  virtual const char* caption(const ParamDecl& p) const { return p.caption; }
  // What a Label control or a value label shows for `value`.
  virtual std::string valueText(const ParamDecl& p, double value) const;

  // prepareAction after the framework captured the effects and set
  // actionColour to the foreground colour: set what the action changes of
  // them and bind the pixel step of the stroke engine. (x, y) is the press
  // point in picture coordinates, (0, 0) for an apply command. False for an
  // action that has no prepareAction.
  virtual bool prepare(ImageDocument&, int /*x*/, int /*y*/) { return false; }
  // The whole-image routine of "Apply action on image", undo step and
  // commit included; nothing for an action without one.
  virtual void applyOnImage() {}

  // What a left press, move and release on the current view do.
  // mouseDown returns true when the action handles the button itself, false
  // when a brush stroke is to begin (the framework then runs prepare and the
  // stroke engine). mouseMove and mouseUp run before the engine's own
  // handling of the move and the release; true means the engine is left out.
  virtual bool mouseDown(ImageDocument&, KeyState, int /*x*/, int /*y*/) { return false; }
  virtual bool mouseMove(ImageDocument&, KeyState, int /*x*/, int /*y*/) { return false; }
  virtual bool mouseUp(ImageDocument&, KeyState, int /*x*/, int /*y*/) { return false; }
  // A left press with Ctrl+Shift on any view, whichever action is current:
  // true when this action takes it.
  virtual bool modifierPress(int /*slot*/, KeyState, int /*x*/, int /*y*/) { return false; }

  // The view's popup while the action's row asks the module (it follows a
  // mode); none by default.
  virtual std::optional<PopupMenu> viewPopup() const { return std::nullopt; }
  // An item of a popup menu was checked while this action is current.
  virtual void popupClicked(PopupMenu, int /*item*/) {}

  // The action was selected and its panel is being made: set up what the
  // panel shows on the current document.
  virtual void selected() {}
  // Another action is being selected: end what this one shows.
  virtual void deselected() {}
  // A document's picture is freed, replaced or resized: let go of anything
  // that points into it.
  virtual void pictureGone(int /*slot*/) {}

 protected:
  Workspace& ws_;
};

// Makes the module of an action row; the rows of actions not built yet
// have none.
using ActionFactory = std::unique_ptr<ActionModule> (*)(Workspace&);

}  // namespace q24
