#pragma once
// A dialog whose logic lives in the engine: the shell's widgets show its
// values and forward their clicks, the headless driver presses its buttons
// by name. Its buttons are declared as ParamDecl rows of kind Button: the
// name scripts use ("Apply") and the control's object name ("OK_btn").

#include <cstring>
#include <span>
#include <string_view>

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

  // The button with this name or control name; nullptr when none.
  const ParamDecl* findButton(std::string_view nameOrControl) const {
    for (const ParamDecl& b : buttons())
      if (nameOrControl == b.name || nameOrControl == b.control) return &b;
    return nullptr;
  }
};

}  // namespace q24
