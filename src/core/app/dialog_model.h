#pragma once
// A dialog whose logic lives in the engine: the shell's widgets show its
// values and forward their clicks, the headless driver presses its buttons
// by name. Its buttons are declared as ParamDecl rows of kind Button: the
// name scripts use ("Apply") and the control's object name ("OK_btn").

#include <QString>

#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "actions/parameters.h"

namespace q24 {

// How a click leaves a dialog, and how it ended.
enum class DialogEnd {
  Open,       // still open
  Accepted,   // its OK ("Accept", "OK")
  Discarded,  // its Cancel ("Discard", "Cancel")
  Closed,     // any other way: the window's frame, Esc
};

class DialogModel {
 public:
  virtual ~DialogModel() = default;
  virtual std::span<const ParamDecl> buttons() const = 0;
  // Runs what the button does; the caller closes the dialog with close()
  // when the result is not Open.
  virtual DialogEnd click(const ParamDecl& button) = 0;
  // FormClose: what closing does, by how it ended; only the first call acts.
  virtual void close(DialogEnd end) = 0;
  // The button a confirmation without a click presses (Enter), if any.
  virtual const ParamDecl* defaultButton() const { return nullptr; }

  // The button with this name or control name; nullptr when none.
  const ParamDecl* findButton(std::string_view nameOrControl) const {
    for (const ParamDecl& b : buttons())
      if (b.kind == ParamKind::Button && (nameOrControl == b.name || nameOrControl == b.control)) return &b;
    return nullptr;
  }
};

// The remembered values of a dialog, declared once: scripts set them by
// name before the command that opens the dialog, which loads them.
struct DialogValues {
  ParamBlock block;
  // Stores a value as the dialog's control would change it.
  std::function<void(const ParamDecl&, double)> set;
};

// A value a script set by name before the command that opens its dialog:
// the dialog changes its control to it once it has loaded its own values.
struct ScriptedValue {
  const ParamDecl* decl;
  double value;
};

// A dialog made wholly of declared controls over one values block: the
// shell builds its widgets from the rows (buttons where they are declared),
// scripts set its values by name and press its buttons.
class FormDialogModel : public DialogModel {
 public:
  FormDialogModel(std::span<const ParamDecl> decls, void* values) : decls_(decls), values_(values) {}
  // The dialog's class, the object name of its window.
  virtual const char* className() const = 0;
  virtual QString caption() const = 0;
  ParamBlock parameters() const { return {decls_, values_}; }
  std::span<const ParamDecl> buttons() const override { return decls_; }
  const ParamDecl* defaultButton() const override { return findButton("OK"); }
  // A control changed: stored, with what the dialog couples to it.
  virtual void setValue(const ParamDecl& p, double v) { parameters().setValue(p, v); }
  // The text of a row's value label (ParamValueLabel).
  virtual QString valueText(const ParamDecl&, double v) const { return QString::number(v); }
  // Changes the controls the pending values name, in the order they were
  // set, and drops them from the list.
  void takeScripted(std::vector<ScriptedValue>& pending) {
    std::vector<ScriptedValue> rest;
    for (const ScriptedValue& s : pending)
      if (declRow(decls_, *s.decl) >= 0)
        setValue(*s.decl, s.value);
      else
        rest.push_back(s);
    pending = std::move(rest);
  }

 private:
  std::span<const ParamDecl> decls_;
  void* values_;
};

}  // namespace q24
