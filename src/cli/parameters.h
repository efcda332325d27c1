#pragma once
// The names `set` and `params` know: the two colours, every stored setting
// as Section/Key, and the controls of the brush, restriction, channel and
// shadow dialogs, the values the contour, edge-detector and grey-scale
// dialogs load, each with its current value and the values it takes.

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace q24 {
class Workspace;
}

namespace q24::cli {

struct Parameter {
  QString name;
  // The name of the control that edits it, where that differs; `set` takes
  // either.
  QString alias;
  // What `params` shows: the value in the form `set` takes it, and the range.
  std::function<QString()> value;
  QString range;
  // Sets the value from the words after the name; the reason when they are
  // not a valid value.
  std::function<std::optional<std::string>(const std::vector<std::string>&)> set;
};

// Bound to `ws`, in the order `params` lists them.
std::vector<Parameter> parameters(Workspace& ws);

}  // namespace q24::cli
