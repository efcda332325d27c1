#pragma once
// The widgets an action's panel has beyond its declared controls, one hook
// per panel class. A hook runs once the generated controls exist and adds
// its widgets to ActionPanel::body(); it lives in a file of its own here.

namespace q24 {

class ActionPanel;

using PanelHook = void (*)(ActionPanel& panel);

// The hook of a panel class ("TMenuTwist"); null when it has none.
PanelHook panelHook(const char* panelClass);

}  // namespace q24
