/*
 * Reads and writes the values a declaration table places in a settings block, each row reaching
 * its field through a byte offset from the block's base and a field type. find picks the row,
 * value and setValue go through that row's FieldRef, and reset writes every default back through
 * setValue, so defaults are clamped and rounded like any other value.
 */
#include "actions/parameters.h"

#include "actions/action_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace q24 {

const ParamDecl* ParamBlock::find(const char* nameOrControl) const {
  for (const ParamDecl& p : decls_)
    if (std::strcmp(p.name, nameOrControl) == 0 || std::strcmp(p.control, nameOrControl) == 0) return &p;
  return nullptr;
}

double ParamBlock::value(const ParamDecl& p) const {
  char* at = base_ + p.field.offset;
  switch (p.field.type) {
    case FieldType::Int: return *reinterpret_cast<const int*>(at);
    case FieldType::Double: return *reinterpret_cast<const double*>(at);
    case FieldType::Colour: return reinterpret_cast<const ColorRecord*>(at)->value;
    case FieldType::None: break;
  }
  // Rows without a field, such as push buttons, read as 0.
  return 0;
}

void ParamBlock::setValue(const ParamDecl& p, double v) const {
  char* at = base_ + p.field.offset;
  // NaN is replaced by the default, which is still clamped below like any other value.
  if (std::isnan(v)) v = p.defaultValue;
  switch (p.field.type) {
    case FieldType::Int: {
      const double in = std::clamp(v, p.min, p.max);
      *reinterpret_cast<int*>(at) = static_cast<int>((p.flags & ParamTruncate) ? std::trunc(in) : std::lround(in));
      break;
    }
    case FieldType::Double: *reinterpret_cast<double*>(at) = std::clamp(v, p.min, p.max); break;
    case FieldType::Colour:
      // The row's min and max are not used here; the value is only held to 0..0xFFFFFF.
      reinterpret_cast<ColorRecord*>(at)->set(static_cast<uint32_t>(std::clamp(v, 0.0, 16777215.0)) & 0xFFFFFF);
      break;
    case FieldType::None: break;
  }
}

std::string ActionModule::valueText(const ParamDecl& p, double value) const {
  char text[32];
  if (p.integral())
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  else
    std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void ParamBlock::reset() const {
  // Rows with no field are skipped.
  for (const ParamDecl& p : decls_)
    if (p.hasValue()) setValue(p, p.defaultValue);
}

}  // namespace q24
