#pragma once
// What the settings dialogs of the painting engine store in the workspace:
// the brush dialog, the colour restrictions, transparency and channels, and
// the drop shadow. The shell's dialogs and the headless driver both go
// through these calls.

#include <QStringList>

#include <span>
#include <string_view>

#include "base/color_record.h"
#include "paint/brush_dialog.h"
#include "paint/effects_settings.h"

namespace q24 {

class Workspace;

// --- brush --------------------------------------------------------------------
// "OK" of the brush dialog (also the first step of its "Save").
void acceptBrushForm(Workspace& ws, const BrushForm& form);
// The controls as the dialog loads them from the live settings.
BrushForm brushFormOf(const Workspace& ws);
// "Default": the brush, brush type and bump settings to their defaults.
void resetBrushSettings(Workspace& ws);
// The descriptions of the brush files, in the order of the user-file list.
QStringList brushFileDescriptions(Workspace& ws);
// "Load": the brush file at that index of the list into the live settings;
// false when there is no such entry or the file gave no settings.
bool loadBrushFile(Workspace& ws, int index);
// "Save" with the save dialog confirmed with that name and description: the
// form applied as "OK" applies it, then the brush file written and the lists
// rebuilt. False when the file could not be written.
bool saveBrushFile(Workspace& ws, const BrushForm& form, const QString& name,
                   const QString& description);

// --- restrictions, channels, shadow ----------------------------------------------
// "OK" of the restriction dialog: the checked index and epsilon, and status
// panel 4 "Restrict: " with the index.
void acceptRestrictions(Workspace& ws, int index, int epsilon);
// "Default" of the restriction dialog: index 0, epsilon 0, black and white.
void resetRestrictions(Workspace& ws);
// What closing the channel dialog stores (its colours were stored when
// picked).
void storeChannels(Workspace& ws, const ChannelSettings& values);
// "Default" of the channel dialog, the three channel colours included.
void resetChannels(Workspace& ws);
// "OK" of the shadow dialog.
void acceptShadow(Workspace& ws, const ShadowSettings& values);
void resetShadow(Workspace& ws);

// The number controls of the three dialogs by the names the headless driver
// knows them (the control's name, or `Rest` for the restriction radio
// buttons and `ShadowType` for the shadow kind). `set` stores the value as
// the dialog's OK (or, for the channels, its closing) would.
struct EffectsControl {
  const char* name;
  int min, max;
  bool flag;  // a check box: 0 or 1
  int (*get)(const Workspace&);
  void (*set)(Workspace&, int);
};
std::span<const EffectsControl> effectsControls();
const EffectsControl* findEffectsControl(std::string_view name);

// The colour swatches of the three dialogs. The restriction dialog's two
// swatches are named RestColorLow and RestColorHigh here, apart from the
// channel dialog's ColorLow and ColorHigh.
struct EffectsColor {
  const char* name;
  ColorRecord& (*field)(Workspace&);
};
std::span<const EffectsColor> effectsColors();

}  // namespace q24
