/*
 * Checks that a table of ParamDecl rows, each naming a control, a kind, a range, a default and a
 * field of Block, drives a ParamBlock bound to one Block. reset writes every default into its
 * field, find looks a row up by control or by name, and value and setValue read and write that
 * field with the row's range applied.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "actions/parameters.h"

namespace q24 {
namespace {

// Fields start at zero, so a field that no row names, such as cells[1], is still 0 after reset.
struct Block {
  int mode = 0;
  double scale = 0;
  ColorRecord colour;
  int cells[3] = {};
};

const ParamDecl Rows[] = {
    {.name = "Mode", .control = "Mode_LB1", .kind = ParamKind::List, .caption = "", .min = -1, .max = 4,
     .defaultValue = 2, .field = Q24_FIELD(Block, mode)},
    {.name = "Scale", .control = "Scale_ed1", .kind = ParamKind::Real, .caption = "", .min = 0.5, .max = 4,
     .defaultValue = 1.75, .field = Q24_FIELD(Block, scale)},
    {.name = "Colour", .control = "Colour_clr", .kind = ParamKind::Colour, .caption = "",
     .defaultValue = 0x00FF8040, .field = Q24_FIELD(Block, colour)},
    {.name = "Cell[2]", .control = "Cell_ed3", .kind = ParamKind::Spin, .caption = "", .min = -9, .max = 9,
     .defaultValue = -3, .field = Q24_FIELD(Block, cells[2])},
    {.name = "Go", .control = "Go_btn", .kind = ParamKind::Button, .caption = "Go"},
};

TEST(ActionParameters, ResetFindAndValuesOverTheBlock) {
  Block b;
  const ParamBlock block(Rows, &b);
  block.reset();
  EXPECT_EQ(b.mode, 2);
  EXPECT_EQ(b.scale, 1.75);
  EXPECT_EQ(b.colour.value, 0x00FF8040u);
  EXPECT_EQ(b.colour.blue(), 0xFF);  // the pixel bytes follow the COLORREF
  EXPECT_EQ(b.cells[2], -3);
  EXPECT_EQ(b.cells[1], 0);
  EXPECT_EQ(block.find("Cell_ed3"), &Rows[3]);
  EXPECT_EQ(block.find("Scale"), &Rows[1]);
  EXPECT_EQ(block.find("Nothing"), nullptr);
  // The Button row declares no field, so it carries no value.
  EXPECT_FALSE(Rows[4].hasValue());
  EXPECT_EQ(block.value(Rows[3]), -3);
}

TEST(ActionParameters, SetValueBringsValuesIntoTheRange) {
  Block b;
  const ParamBlock block(Rows, &b);
  // Cases run in order on the same Block. The NaN case expects 1.75, the row's default, and not
  // the 4 left by the 1e300 case before it. Row 0 also rounds, so 2.6 becomes 3.
  const struct {
    int row;
    double set, expected;
  } cases[] = {
      {0, 9, 4},  {0, -7, -1}, {0, 2.6, 3}, {1, 0.1, 0.5}, {1, 3.25, 3.25}, {1, 1e300, 4},
      {3, -20, -9}, {1, std::numeric_limits<double>::quiet_NaN(), 1.75},
  };
  for (const auto& c : cases) {
    block.setValue(Rows[c.row], c.set);
    EXPECT_EQ(block.value(Rows[c.row]), c.expected) << Rows[c.row].name << " := " << c.set;
  }
  // The colour is kept as a COLORREF with red in the low byte, so 0x123456 gives red 0x56 and blue
  // 0x12.
  block.setValue(Rows[2], 0x123456);
  EXPECT_EQ(b.colour.red(), 0x56);
  EXPECT_EQ(b.colour.blue(), 0x12);
}

}  // namespace
}  // namespace q24
