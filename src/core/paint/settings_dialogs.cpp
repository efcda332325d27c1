/*
 * Stores what the brush, restriction, channel and shadow dialogs accept into the workspace
 * settings. Each number is clamped to the range of the same-named entry in the control table, and
 * uiStateChanged is emitted after each change. The table maps the driver's control names to a
 * getter and a setter. Each setter copies the current settings, changes one field and goes back
 * through the matching accept or store call. Brush files are listed, loaded and saved through the
 * workspace's user-file list of the brush kind.
 */
#include "paint/settings_dialogs.h"

#include <QFileInfo>

#include <algorithm>

#include "app/workspace.h"
#include "files/user_files.h"

namespace q24 {

namespace {

// The lookup result for this code is dereferenced directly, so userFileKindByCode must know the
// code.
constexpr int BrushFileKind = 99;

const QStringList& brushFiles(const Workspace& ws) {
  return ws.userFiles().of(*userFileKindByCode(BrushFileKind));
}

// A name that is not in the table leaves the value unchanged. Otherwise the value is held to the
// entry's range, so TrackEpsi 200 becomes 128.
int clampTo(std::string_view control, int value) {
  const EffectsControl* c = findEffectsControl(control);
  return c ? std::clamp(value, c->min, c->max) : value;
}

}  // namespace

// --- brush ----------------------------------------------------------------------

void acceptBrushForm(Workspace& ws, const BrushForm& form) {
  form.apply(ws.brush, ws.brushTypes, ws.bump);
  emit ws.uiStateChanged();
}

BrushForm brushFormOf(const Workspace& ws) { return BrushForm::load(ws.brush, ws.brushTypes, ws.bump); }

void resetBrushSettings(Workspace& ws) {
  ws.brush = BrushSettings{};
  ws.brushTypes = BrushTypeSettings{};
  ws.bump = BumpSettings{};
  emit ws.uiStateChanged();
}

QStringList brushFileDescriptions(Workspace& ws) {
  const UserFileKind& kind = *userFileKindByCode(BrushFileKind);
  QStringList descriptions;
  for (const QString& path : brushFiles(ws)) {
    // A file too short for both blocks would load as "0"; the list says so
    // before it is chosen.
    const QFileInfo file(path);
    // A path that does not exist skips this size check and is read like any other.
    if (file.exists() && file.size() < DescriptionSize + kind.bodySize())
      descriptions << QStringLiteral("0");
    else
      descriptions << ws.ReadUserFile(path, false);
  }
  return descriptions;
}

bool loadBrushFile(Workspace& ws, int index) {
  const QStringList& files = brushFiles(ws);
  if (index < 0 || index >= files.size()) return false;
  const QString description = ws.ReadUserFile(files[index], true);
  // The signal is emitted whatever the read returned. Only "?" and "0" count as failure.
  emit ws.uiStateChanged();
  return description != QLatin1String("?") && description != QLatin1String("0");
}

bool saveBrushFile(Workspace& ws, const BrushForm& form, const QString& name,
                   const QString& description) {
  acceptBrushForm(ws, form);
  // The form is applied first, so the saved file holds the settings just accepted, and the save
  // kind is set before the save call.
  ws.userSaveKind = BrushFileKind;
  return ws.SaveUserFile(name, description);
}

// --- restrictions, channels, shadow ------------------------------------------------

void acceptRestrictions(Workspace& ws, int index, int epsilon) {
  // The index is held to 0..16 and the epsilon to 0..128. The status text is built from the index
  // as stored.
  ws.restrictions.index = clampTo("Rest", index);
  ws.restrictions.epsilon = clampTo("TrackEpsi", epsilon);
  ws.setStatus(4, QStringLiteral("Restrict: %1").arg(ws.restrictions.index));
  emit ws.uiStateChanged();
}

void resetRestrictions(Workspace& ws) {
  ws.restrictions = RestrictionSettings{};
  emit ws.uiStateChanged();
}

void storeChannels(Workspace& ws, const ChannelSettings& v) {
  ChannelSettings& c = ws.channels;
  // Only the three sliders are clamped. The channel switches are copied as given.
  c.transparency = clampTo("TrackTrans", v.transparency);
  c.pixelVary = clampTo("TrackPixelVary", v.pixelVary);
  c.mutation = clampTo("TrackMutate", v.mutation);
  c.red = v.red;
  c.green = v.green;
  c.blue = v.blue;
  emit ws.uiStateChanged();
}

void resetChannels(Workspace& ws) {
  ws.channels = ChannelSettings{};
  // The division, low and high colours go back to white, black and white.
  ws.channelColors = {ColorRecord::fromRgb(255, 255, 255), ColorRecord::fromRgb(0, 0, 0),
                      ColorRecord::fromRgb(255, 255, 255)};
  emit ws.uiStateChanged();
}

void acceptShadow(Workspace& ws, const ShadowSettings& v) {
  ShadowSettings& s = ws.shadow;
  s.type = clampTo("ShadowType", v.type);
  s.xOffset = clampTo("X_track", v.xOffset);
  s.yOffset = clampTo("Y_track", v.yOffset);
  // Blur and colour are copied unclamped. The kernel is held to 3..9, the offsets to -100..100 and
  // the capacity to 0..100.
  s.blur = v.blur;
  s.kernel = clampTo("Blur_track", v.kernel);
  s.color = v.color;
  s.capacity = clampTo("Qpct_track", v.capacity);
  emit ws.uiStateChanged();
}

void resetShadow(Workspace& ws) {
  ws.shadow = ShadowSettings{};
  emit ws.uiStateChanged();
}

// --- controls by name -----------------------------------------------------------------

namespace {

// Copying the settings, changing one field and storing the whole copy sends a single control
// through the same clamping and signal as the dialog's closing.
template <typename Field>
void storeChannel(Workspace& ws, Field field, int value) {
  ChannelSettings c = ws.channels;
  c.*field = value;
  storeChannels(ws, c);
}

template <typename Field>
void storeShadow(Workspace& ws, Field field, int value) {
  ShadowSettings s = ws.shadow;
  s.*field = value;
  acceptShadow(ws, s);
}

// Each entry holds a name, a range, a check-box flag, a getter and a setter. clampTo reads its
// ranges from here, so changing a range also changes what the accept calls allow. Check-box
// setters turn any non-zero value into true. The restriction setters pass the other current value,
// so only one of index and epsilon changes.
const EffectsControl Controls[] = {
    {"Rest", 0, 16, false, [](const Workspace& ws) { return ws.restrictions.index; },
     [](Workspace& ws, int v) { acceptRestrictions(ws, v, ws.restrictions.epsilon); }},
    {"TrackEpsi", 0, 128, false, [](const Workspace& ws) { return ws.restrictions.epsilon; },
     [](Workspace& ws, int v) { acceptRestrictions(ws, ws.restrictions.index, v); }},
    {"TrackTrans", 0, 100, false, [](const Workspace& ws) { return ws.channels.transparency; },
     [](Workspace& ws, int v) { storeChannel(ws, &ChannelSettings::transparency, v); }},
    {"TrackPixelVary", 0, 100, false, [](const Workspace& ws) { return ws.channels.pixelVary; },
     [](Workspace& ws, int v) { storeChannel(ws, &ChannelSettings::pixelVary, v); }},
    {"TrackMutate", 0, 100, false, [](const Workspace& ws) { return ws.channels.mutation; },
     [](Workspace& ws, int v) { storeChannel(ws, &ChannelSettings::mutation, v); }},
    {"CRed", 0, 1, true, [](const Workspace& ws) { return static_cast<int>(ws.channels.red); },
     [](Workspace& ws, int v) { storeChannel(ws, &ChannelSettings::red, v != 0); }},
    {"CGreen", 0, 1, true, [](const Workspace& ws) { return static_cast<int>(ws.channels.green); },
     [](Workspace& ws, int v) { storeChannel(ws, &ChannelSettings::green, v != 0); }},
    {"CBlue", 0, 1, true, [](const Workspace& ws) { return static_cast<int>(ws.channels.blue); },
     [](Workspace& ws, int v) { storeChannel(ws, &ChannelSettings::blue, v != 0); }},
    {"ShadowType", 0, 2, false, [](const Workspace& ws) { return ws.shadow.type; },
     [](Workspace& ws, int v) { storeShadow(ws, &ShadowSettings::type, v); }},
    {"X_track", -100, 100, false, [](const Workspace& ws) { return ws.shadow.xOffset; },
     [](Workspace& ws, int v) { storeShadow(ws, &ShadowSettings::xOffset, v); }},
    {"Y_track", -100, 100, false, [](const Workspace& ws) { return ws.shadow.yOffset; },
     [](Workspace& ws, int v) { storeShadow(ws, &ShadowSettings::yOffset, v); }},
    {"BlurChk", 0, 1, true, [](const Workspace& ws) { return static_cast<int>(ws.shadow.blur); },
     [](Workspace& ws, int v) { storeShadow(ws, &ShadowSettings::blur, v != 0); }},
    {"Blur_track", 3, 9, false, [](const Workspace& ws) { return ws.shadow.kernel; },
     [](Workspace& ws, int v) { storeShadow(ws, &ShadowSettings::kernel, v); }},
    {"Qpct_track", 0, 100, false, [](const Workspace& ws) { return ws.shadow.capacity; },
     [](Workspace& ws, int v) { storeShadow(ws, &ShadowSettings::capacity, v); }},
};

// Each entry returns a reference into the workspace, so a caller writes the colour straight into
// the settings, with no clamping and no signal.
const EffectsColor Colors[] = {
    {"RestColorLow", [](Workspace& ws) -> ColorRecord& { return ws.restrictions.low; }},
    {"RestColorHigh", [](Workspace& ws) -> ColorRecord& { return ws.restrictions.high; }},
    {"ColorDiv", [](Workspace& ws) -> ColorRecord& { return ws.channelColors[0]; }},
    {"ColorLow", [](Workspace& ws) -> ColorRecord& { return ws.channelColors[1]; }},
    {"ColorHigh", [](Workspace& ws) -> ColorRecord& { return ws.channelColors[2]; }},
    {"Shape3", [](Workspace& ws) -> ColorRecord& { return ws.shadow.color; }},
};

}  // namespace

std::span<const EffectsControl> effectsControls() { return Controls; }

// A linear search by exact name that returns null when no control has that name.
const EffectsControl* findEffectsControl(std::string_view name) {
  for (const EffectsControl& c : Controls)
    if (name == c.name) return &c;
  return nullptr;
}

std::span<const EffectsColor> effectsColors() { return Colors; }

}  // namespace q24
