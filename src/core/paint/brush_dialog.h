#pragma once
// The brush dialog without its widgets: the value of every control, the
// limits the pen size puts on other tracks, and what "OK" derives from the
// controls. The shell shows a BrushForm and turns widget changes into the
// form's change handlers; the headless driver changes one control of a form
// and applies it as "OK" would.

#include <climits>
#include <cstdint>
#include <span>
#include <string_view>

#include "paint/brush_settings.h"

namespace q24 {

// A fixed-point capacity in whole percent as the dialog shows it: the
// ceiling of value / FixedOne * 100, taken half a unit below the value so
// that a value stored from p percent shows p again.
int fixedToPercent(int32_t value);
// A variation (0..1) in whole percent: ceil(value * 100), with the same
// tolerance for the float it was stored in.
int fractionToPercent(float value);

// The maximum and enabled state the pen size gives a track bar.
struct TrackLimit {
  int max = 100;
  bool enabled = true;
  bool operator==(const TrackLimit&) const = default;
};

// The page of a dot style (3, 4, 5 and 7).
struct DotStylePage {
  int thickness = 1;
  int points = 5;
  int vary = 0;
  bool autoPoints = true;  // "Automatic pts number"
  // As the default pen size of 10 sets them.
  TrackLimit thicknessLimit{5, true};
  TrackLimit pointsLimit{10, false};
  bool operator==(const DotStylePage&) const = default;
};

struct BrushForm {
  int style = 1;  // Tag of the pressed style button BrBt_1..BrBt_7; 0 when none is down
  int page = 1;   // the style page BrushBook shows

  int size = 10;      // TrackSize / SizeEdit
  int capacity = 100;  // TrackQpct / QpctEdit, percent
  bool circle = true;  // "circle" (else "square")
  int jitterTrack = 3, jitterEdit = 3;  // TrackJitter 0..20 / JitterEdit 0..100
  int loopTrack = 1, loopEdit = 1;      // TrackLoop 0..11 / LoopEdit 0..20 ("Repeat")
  int sFade = 1;
  int sFadeType = 0;
  int cFade = 0;  // percent
  int cFadeType = 0;
  int sizeVary = 0;  // percent
  int capVary = 0;   // percent
  int colorVary = 0;
  int step = 2;
  bool connect = true;  // "Connected drawing"
  bool chalk = false;   // "Chalk effect"

  bool invert = false;
  int invertBias = 32;
  bool median = false;
  int mkernel = 3;
  bool close = false;
  int closeIterate = 1;
  bool blur = false;
  int bkernel = 3;
  bool bump = false;
  int scale = 4;  // Br_track1: quarters, 0..32
  int level = 0;
  int rough = 0;
  int xOffset = 1, yOffset = -1;  // moved by the arrow pad
  int scratch = 0;
  int scrThick = 1;
  int scrNumber = 10;

  int br1FallFact = 100;
  int br1ArithType = 0;  // 0 "Linear", 1 "Quadratic", 2 "Trigonometric"
  int br1Multiply = 1;
  DotStylePage br3, br4, br5, br7;
  int br3Density = 80;
  int br6Thickness = 1;
  int br6Spacing = 1;
  int br6Vary = 0;
  int br6FallFact = 0;
  int br6VaryType = 1;  // 1 "Vary intensity", 2 "Perform falloff"

  TrackLimit sFadeLimit{10, true};
  TrackLimit cFadeLimit{100, true};
  TrackLimit scrThickLimit{5, true};
  TrackLimit br6ThicknessLimit{5, true};
  TrackLimit br6SpacingLimit{5, true};

  // Every control from the blocks, each value brought into its control's
  // range, and the limits evaluated as the controls' change handlers do.
  static BrushForm load(const BrushSettings& brush, const BrushTypeSettings& types,
                        const BumpSettings& bump);
  // "OK": the blocks from the controls, then the derived fields. Fields no
  // control sets keep their values.
  void apply(BrushSettings& brush, BrushTypeSettings& types, BumpSettings& bump) const;

  // The page of style 3, 4, 5 or 7; nullptr for the others.
  DotStylePage* dotPage(int style);
  const DotStylePage* dotPage(int style) const;

  // --- change handlers ---------------------------------------------------
  // The limits that follow the pen size (and the capacity and the automatic
  // points boxes): fade tracks, thickness, points and spacing tracks.
  void updateLimits();
  // The scratch thickness track's limit, evaluated when a scratch track moves.
  void updateScratchLimit();
  void setSize(int value);
  void setCapacity(int value);
  void setAutoPoints(int style, bool on);
  // The mirrored pairs whose two controls have different ranges: the track
  // takes the edit's value up to its own maximum.
  void setJitterTrack(int value);
  void setJitterEdit(int value);
  void setLoopTrack(int value);
  void setLoopEdit(int value);
  void setScrThick(int value);
  void setScrNumber(int value);
  // A style button: its page is shown.
  void pressStyle(int tag);
  // The arrow pad's button of that Tag (0 NW ... 4 centre ... 8 SE).
  void arrowPad(int tag);

  bool operator==(const BrushForm&) const = default;
};

// The brush dialog's controls by the name the headless driver knows them:
// the field each sets where it has one (Size, Br3_Thickness, Scale), the
// control's name otherwise (JitterEdit, LoopEdit).
struct BrushControl {
  enum class Unit {
    Number,
    Flag,      // a check box or radio pair, 0 or 1
    Percent,   // shown in percent, stored as a fixed-point weight or fraction
    Quarters,  // Scale: the track's position times 0.25
    Chalk,     // Random: 2 when checked, else 0
    Free,      // the bump offsets: not bounded
  };
  const char* name;
  Unit unit;
  int min, max;  // the control's own range, in control units
  int (*get)(const BrushForm&);
  // As a change of the control: its value and its change handler.
  void (*set)(BrushForm&, int);
  // The run-time limit the pen size puts on the control; nullptr for none.
  TrackLimit (*limit)(const BrushForm&) = nullptr;
};

std::span<const BrushControl> brushControls();
const BrushControl* findBrushControl(std::string_view name);

}  // namespace q24
