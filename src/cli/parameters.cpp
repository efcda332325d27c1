#include "parameters.h"

#include <QLocale>

#include <cmath>

#include "app/workspace.h"
#include "files/settings_store.h"
#include "paint/settings_dialogs.h"
#include "script_words.h"

namespace q24::cli {

namespace {

using Outcome = std::optional<std::string>;

std::string quote(const std::string& s) { return '"' + s + '"'; }

QString rangeText(const SettingsStore::Range& r) {
  return QStringLiteral("%1..%2").arg(r.min).arg(r.max);
}

// Three words R G B, each 0..255; the reason when they are not.
Outcome parseRgb(const char* name, const std::vector<std::string>& words, ColorRecord& color) {
  if (words.size() != 3) return std::string(name) + " takes three values: R G B";
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<int> v = parseInt(words[i]);
    if (!v || *v < 0 || *v > 255) return std::string(name) + ": " + quote(words[i]) + " is not in 0..255";
    rgb[i] = *v;
  }
  color.setRgb(rgb[0], rgb[1], rgb[2]);
  return std::nullopt;
}

QString rgbText(const ColorRecord& c) {
  return QStringLiteral("%1 %2 %3").arg(c.red()).arg(c.green()).arg(c.blue());
}

Parameter colorParameter(Workspace& ws, const char* name, bool fore) {
  auto value = [&ws, fore] { return rgbText(fore ? ws.foreground : ws.background); };
  auto set = [&ws, name, fore](const std::vector<std::string>& words) -> Outcome {
    ColorRecord c;
    if (Outcome o = parseRgb(name, words, c)) return o;
    if (fore)
      ws.setForeground(c);
    else
      ws.setBackground(c);
    return std::nullopt;
  };
  return {QString::fromLatin1(name), value, QStringLiteral("0..255 each"), set};
}

Parameter storeParameter(Workspace& ws, const SettingsStore::Entry& e) {
  using Type = SettingsStore::Type;
  const QString name = QLatin1String(e.section) + QLatin1Char('/') + QLatin1String(e.key);
  Parameter p;
  p.name = name;
  switch (e.type) {
    case Type::Int:
      p.range = e.range ? rangeText(*e.range) : QStringLiteral("integer");
      break;
    case Type::Bool:
      p.range = QStringLiteral("true|false");
      break;
    case Type::String:
      p.range = e.choices.isEmpty() ? QStringLiteral("text") : e.choices.join(QLatin1Char('|'));
      break;
  }
  p.value = [get = e.get, type = e.type] {
    const QVariant v = get();
    switch (type) {
      case Type::Int:
        return QString::number(v.toInt());
      case Type::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
      case Type::String:
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    }
    return QString();
  };
  p.set = [&ws, e, key = name.toStdString()](const std::vector<std::string>& words) -> Outcome {
    if (words.size() != 1) return key + " takes one value";
    const std::string& w = words[0];
    QVariant value;
    switch (e.type) {
      case Type::Int: {
        const std::optional<int> v = parseInt(w);
        if (!v) return key + ": " + quote(w) + " is not a whole number";
        if (e.range && (*v < e.range->min || *v > e.range->max))
          return key + ": " + w + " is not in " + rangeText(*e.range).toStdString();
        value = *v;
        break;
      }
      case Type::Bool:
        if (w == "true" || w == "1")
          value = true;
        else if (w == "false" || w == "0")
          value = false;
        else
          return key + ": " + quote(w) + " is not true or false";
        break;
      case Type::String: {
        const QString s = QString::fromStdString(w);
        if (!e.choices.isEmpty() && !e.choices.contains(s))
          return key + ": " + quote(w) + " is not one of " +
                 e.choices.join(QLatin1Char('|')).toStdString();
        value = s;
        break;
      }
    }
    e.set(value);
    // As the dialogs that edit these keys would on OK.
    ws.deriveBrushValues();
    ws.undoSettingsChanged();
    if (key == "Directory/ImageUser") ws.RebuildUserFileLists();
    emit ws.uiStateChanged();
    return std::nullopt;
  };
  return p;
}

// A brush control: set as the control would be changed in the brush dialog,
// then applied as its "OK" applies.
Parameter brushParameter(Workspace& ws, const BrushControl& c) {
  using Unit = BrushControl::Unit;
  Parameter p;
  p.name = QLatin1String(c.name);
  p.value = [&ws, &c] {
    const int v = c.get(brushFormOf(ws));
    return c.unit == Unit::Quarters ? QString::number(v * 0.25) : QString::number(v);
  };
  switch (c.unit) {
    case Unit::Flag: p.range = QStringLiteral("0|1"); break;
    case Unit::Chalk: p.range = QStringLiteral("0|2"); break;
    case Unit::Free: p.range = QStringLiteral("integer"); break;
    case Unit::Quarters:
      p.range = QStringLiteral("%1..%2 in steps of 0.25").arg(c.min * 0.25).arg(c.max * 0.25);
      break;
    case Unit::Number:
    case Unit::Percent:
      p.range = QStringLiteral("%1..%2").arg(c.min).arg(c.max);
      break;
  }
  // The pen size limits some tracks, and disables them when it is small.
  if (c.limit) {
    const TrackLimit limit = c.limit(brushFormOf(ws));
    p.range = QStringLiteral("%1..%2").arg(c.min).arg(std::min(c.max, limit.max));
    if (!limit.enabled) p.range += QStringLiteral(", disabled");
  }
  p.set = [&ws, &c](const std::vector<std::string>& words) -> Outcome {
    const std::string name = c.name;
    if (words.size() != 1) return name + " takes one value";
    const std::string& w = words[0];
    int value = 0;
    if (c.unit == Unit::Quarters) {
      bool ok = false;
      const double d = QLocale::c().toDouble(QString::fromStdString(w), &ok);
      const double quarters = d * 4;
      if (!ok || quarters != std::floor(quarters) || quarters < c.min || quarters > c.max)
        return name + ": " + quote(w) + " is not in " + QString::number(c.min * 0.25).toStdString() +
               ".." + QString::number(c.max * 0.25).toStdString() + " in steps of 0.25";
      value = static_cast<int>(quarters);
    } else {
      const std::optional<int> v = parseInt(w);
      if (!v) return name + ": " + quote(w) + " is not a whole number";
      value = *v;
      if (c.unit == Unit::Chalk && value != 0 && value != 2) return name + ": " + w + " is not 0 or 2";
      if (c.unit == Unit::Flag && value != 0 && value != 1) return name + ": " + w + " is not 0 or 1";
    }
    BrushForm form = brushFormOf(ws);
    int max = c.max;
    if (c.limit) {
      const TrackLimit limit = c.limit(form);
      if (!limit.enabled && value != c.get(form))
        return name + ": its control is disabled at Size " + std::to_string(form.size);
      max = std::min(max, limit.max);
    }
    if (value < c.min || value > max)
      return name + ": " + w + " is not in " + std::to_string(c.min) + ".." + std::to_string(max);
    c.set(form, value);
    acceptBrushForm(ws, form);
    return std::nullopt;
  };
  return p;
}

// A control of the restriction, channel or shadow dialog.
Parameter effectsParameter(Workspace& ws, const EffectsControl& c) {
  Parameter p;
  p.name = QLatin1String(c.name);
  p.value = [&ws, &c] { return QString::number(c.get(ws)); };
  p.range = c.flag ? QStringLiteral("0|1") : QStringLiteral("%1..%2").arg(c.min).arg(c.max);
  p.set = [&ws, &c, range = p.range](const std::vector<std::string>& words) -> Outcome {
    const std::string name = c.name;
    if (words.size() != 1) return name + " takes one value";
    const std::optional<int> v = parseInt(words[0]);
    if (!v) return name + ": " + quote(words[0]) + " is not a whole number";
    if (*v < c.min || *v > c.max)
      return name + ": " + words[0] + " is not in " + range.toStdString();
    c.set(ws, *v);
    return std::nullopt;
  };
  return p;
}

// A colour swatch of those dialogs: only the colour changes, as a pick does.
Parameter swatchParameter(Workspace& ws, const EffectsColor& c) {
  Parameter p;
  p.name = QLatin1String(c.name);
  p.value = [&ws, &c] { return rgbText(c.field(ws)); };
  p.range = QStringLiteral("0..255 each");
  p.set = [&ws, &c](const std::vector<std::string>& words) -> Outcome {
    ColorRecord picked = c.field(ws);
    if (Outcome o = parseRgb(c.name, words, picked)) return o;
    c.field(ws) = picked;
    emit ws.uiStateChanged();
    return std::nullopt;
  };
  return p;
}

}  // namespace

std::vector<Parameter> parameters(Workspace& ws) {
  std::vector<Parameter> list = {colorParameter(ws, "foreground", true),
                                 colorParameter(ws, "background", false)};
  for (const SettingsStore::Entry& e : SettingsStore::table(ws))
    list.push_back(storeParameter(ws, e));
  for (const BrushControl& c : brushControls()) list.push_back(brushParameter(ws, c));
  for (const EffectsControl& c : effectsControls()) list.push_back(effectsParameter(ws, c));
  for (const EffectsColor& c : effectsColors()) list.push_back(swatchParameter(ws, c));
  return list;
}

}  // namespace q24::cli
