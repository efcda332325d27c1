#pragma once
// How an action declares its parameters, once. A declaration row names the
// parameter, the control that edits it, the kind of control with its items,
// the range, the default and the caption, and says where the value lives in
// the action's settings block. The start-up reset, the headless `set` and
// `params`, the generic panel builder and the user-file bodies all read the
// rows; none of them repeats a default, a range or an item text.
//
// Values travel as double: every integer a control holds is exact in it,
// and a colour travels as its COLORREF (0x00BBGGRR).

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "base/color_record.h"

namespace q24 {

enum class ParamKind {
  List,    // a list box: the value is the row, items are the rows
  Radio,   // a group of radio buttons: the value is the button, items their texts
  Spin,    // a spin edit
  Track,   // a track bar
  Check,   // a check box: 0 or 1
  Colour,  // a colour swatch: the value is a COLORREF
  Real,    // an edit holding a real number
  Button,  // a push button: no value, pressing it runs the action's button handler
  Label,   // a value the panel only shows; the action and scripts set it
  Combo,   // a drop-down list: the value is the item, items are its texts
};

// Where a value lives inside the settings block.
enum class FieldType { None, Int, Double, Colour };

struct FieldRef {
  FieldType type = FieldType::None;
  size_t offset = 0;
};

template <typename T>
constexpr FieldType fieldTypeOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, int>)
    return FieldType::Int;
  else if constexpr (std::is_same_v<U, double>)
    return FieldType::Double;
  else if constexpr (std::is_same_v<U, ColorRecord>)
    return FieldType::Colour;
  else
    static_assert(sizeof(U) == 0, "an action parameter is an int, a double or a ColorRecord");
}

// The field `member` of the settings struct `S`; array elements work too:
// Q24_FIELD(AdjustSettings, value[2]).
#define Q24_FIELD(S, member) \
  ::q24::FieldRef { ::q24::fieldTypeOf<decltype(std::declval<S&>().member)>(), offsetof(S, member) }

// Layout hints of the generated panel.
enum ParamFlags : unsigned {
  ParamNoFlags = 0,
  ParamSameRow = 1u << 0,   // on the row of the control before it
  ParamNoPanel = 1u << 1,   // only for scripts: the panel shows it through a hook or not at all
  ParamNoCaption = 1u << 2, // no label beside or above the control
  ParamVertical = 1u << 3,  // a track bar standing upright, its top the maximum
  ParamValueLabel = 1u << 4, // a label under the control shows ActionModule::valueText
  ParamTruncate = 1u << 5,  // an integer field takes the value truncated toward zero, not rounded
};

struct ParamDecl {
  const char* name;     // the design's name ("AdjustMode", "AdjustValue[2]"), or the control's
  const char* control;  // the control's object name ("Adjust_LB1")
  ParamKind kind;
  const char* caption;  // label, group title, check-box or button text; may be empty
  double min = 0, max = 0, defaultValue = 0;
  FieldRef field{};
  std::span<const char* const> items{};         // list rows or radio texts
  std::span<const char* const> itemControls{};  // object names of the radio buttons
  unsigned flags = ParamNoFlags;
  int stretch = 0;  // a list's share of the panel's height
  // Radio groups and check boxes are laid out in a row with this many columns (0: one row).
  int columns = 0;
  // A real edit's step and the decimals it shows (0: the edit's own).
  double step = 0;
  int decimals = 0;

  bool hasValue() const { return field.type != FieldType::None; }
  bool integral() const { return field.type == FieldType::Int || field.type == FieldType::Colour; }
};

// The row of `p` in a declaration table; -1 when it is not one of its rows.
inline int declRow(std::span<const ParamDecl> decls, const ParamDecl& p) {
  for (size_t i = 0; i < decls.size(); ++i)
    if (&decls[i] == &p) return static_cast<int>(i);
  return -1;
}

// A declaration over one settings block: reads and writes values, clamped
// to the row's range (colours are not clamped).
class ParamBlock {
 public:
  ParamBlock() = default;
  ParamBlock(std::span<const ParamDecl> decls, void* settings) : decls_(decls), base_(static_cast<char*>(settings)) {}

  std::span<const ParamDecl> decls() const { return decls_; }
  // The row with this name or control name; nullptr when none.
  const ParamDecl* find(const char* nameOrControl) const;
  double value(const ParamDecl& p) const;
  // Stores `v` brought into the row's range (rounded for integer fields,
  // or truncated with ParamTruncate); NaN stores the default.
  void setValue(const ParamDecl& p, double v) const;
  // Every row at its default.
  void reset() const;

 private:
  std::span<const ParamDecl> decls_;
  char* base_ = nullptr;
};

}  // namespace q24
