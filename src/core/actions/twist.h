#pragma once
// "11. Color twisting": every pixel multiplied by a 4 x 4 colour matrix
// through the imaging layer's colour twist. Entry (k, c) at 4k + c weighs
// input channel c (0 blue, 1 green, 2 red) in output channel k; column 3 is a
// constant in channel units; row 3 has no effect on a 24-bit picture.
//
// A scaling turns the entries into 32-bit integers T = trunc(entry *
// multiplier), saturated, and each output is (T.x + T3) / 2^s rounded to the
// nearest, so that an identity row keeps its channel exactly under every
// scaling. Seventeen matrices are built in; user matrices live in ".C44"
// files (a 30-byte description and a 132-byte body).

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "actions/pixel_contract.h"
#include "platform/ipl/ipl.h"

namespace q24 {

inline constexpr int TwistBuiltInCount = 17;
inline constexpr int TwistScalingCount = 3;
inline constexpr int TwistUserFileKind = 55;
inline constexpr int TwistBodySize = 132;

// "[-1,1]", "(-256,256)", "no scaling".
struct TwistScale {
  double multiplier;
  int shift;
};
inline constexpr TwistScale TwistScales[TwistScalingCount] = {{2147483645.8525164, 31}, {8388608, 23}, {1, 0}};

// The working record and the body of a ".C44" file.
struct TwistRecord {
  std::array<double, 16> matrix{};
  int scaling = 0;
};

// What the panel sets (TMenuTwist).
struct TwistSettings {
  double matrix[16] = {};
  int scaling = 0;
  int userMode = 0;  // 0 "Twists", 1 "User"
  int builtIn = 0;   // row of Twist_LB1
  int user = 0;      // row of Twist_LB2
};

extern const ParamDecl TwistParameters[21];
// The row of TwistMatrix[0] in TwistParameters; the other entries follow it.
inline constexpr int TwistFirstCellRow = 5;
inline constexpr const char* TwistBuiltInNames[TwistBuiltInCount] = {
    "Average blue channel", "Average green channel", "Average red channel",  "Kill blue channel",
    "Kill green channel",   "Kill red channel",      "Sature colors a bit",  "Sature colors more",
    "Sature color maximal", "Lighten",               "Darken",               "Go to gray",
    "Cast colors a bit",    "Cast colors more",      "Cast colors maximal",  "Rotate colors",
    "Go to black & white",
};

// Rows 0..16 fill the record from the built-in table (the rest of it the
// identity with scaling 1); any other row leaves it.
void loadBuiltInTwistRecord(TwistRecord& record, int row);

// The imaging layer's twist of a record. NaN entries count as 0, products
// beyond 32 bits saturate, a scaling outside 0..2 is brought into it.
ipl::ColorTwist colorTwistOf(const TwistRecord& record);

// The ".C44" body: 16 little-endian doubles row by row, then the scaling as
// a 32-bit little-endian integer.
std::vector<uint8_t> twistFileBody(const TwistRecord& record);
// Reads a body back; NaN entries become 0, the others are held within the
// 32-bit range, the scaling within 0..2. A short body leaves the rest.
void readTwistFileBody(TwistRecord& record, std::span<const uint8_t> body);

class TwistAction final : public ActionModule {
 public:
  explicit TwistAction(Workspace& ws);

  TwistSettings settings;
  // TwistRecord: set by each prepare, each built-in choice and each user file read.
  const TwistRecord& record() const { return record_; }

  ParamBlock parameters() override { return {TwistParameters, &settings}; }
  void reset() override;
  void parameterChanged(const ParamDecl& p) override;
  void buttonClicked(const ParamDecl& p) override;
  bool controlShown(const ParamDecl& p) const override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

  // LoadBuiltInTwist: the record from a built-in row (-1 keeps it), then
  // the record into the panel's matrix and scaling.
  void LoadBuiltInTwist(int row);
  // The ".C44" files of the user folder, in list order.
  QStringList userFiles() const;

 private:
  void takeRecord();
  void chooseBuiltIn();
  void chooseUserFile();

  TwistRecord record_;
  ipl::ColorTwist twist_;
};

std::unique_ptr<ActionModule> makeTwistAction(Workspace& ws);

}  // namespace q24
