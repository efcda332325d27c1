#pragma once
// The working record of the 3 x 3 filters and the 7 x 7 convolution: sixty
// 32-bit integers, which are also the body of the ".F33" and ".F77" user
// files (little-endian, 240 bytes).

#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "actions/action_module.h"

namespace q24 {

inline constexpr int FilterRecordSize = 60;
inline constexpr int FilterBodySize = 4 * FilterRecordSize;

struct FilterRecord {
  enum Index { Cells = 0, Divisor = 52, Bias = 53, Rule = 54, CellCount = 56, AnchorX = 57, AnchorY = 58, Wrap = 59 };
  std::array<int32_t, FilterRecordSize> v{};

  int32_t& operator[](int i) { return v[i]; }
  int32_t operator[](int i) const { return v[i]; }
  bool wrap() const { return (v[Wrap] & 0xff) != 0; }
};

std::vector<uint8_t> filterFileBody(const FilterRecord& record);
// A short body leaves the fields it does not reach.
void readFilterFileBody(FilterRecord& record, std::span<const uint8_t> body);

// What the 3 x 3 and 7 x 7 modules share: the record as the body of their
// user files, and the built-in and user lists with the "Filters"/"User"
// switch and "Save".
class KernelFileAction : public ActionModule {
 public:
  KernelFileAction(Workspace& ws, int userFileKind);

  const FilterRecord& record() const { return record_; }
  // The user files of the kind, in list order.
  QStringList userFiles() const;

  void reset() override;
  void parameterChanged(const ParamDecl& p) override;
  void buttonClicked(const ParamDecl& p) override;
  bool controlShown(const ParamDecl& p) const override;

 protected:
  // The declaration rows of the lists and the settings fields behind them.
  struct Lists {
    const ParamDecl* builtInRow;
    const ParamDecl* userRow;
    const ParamDecl* modeRow;
    const ParamDecl* saveRow;
    int& userMode;
    int& builtIn;
    int& user;
  };
  virtual Lists lists() = 0;
  // The panel's values into the record, and back.
  virtual void takeRecord() = 0;
  virtual void showRecord() = 0;
  virtual void loadBuiltIn(int row) = 0;

  FilterRecord record_;

 private:
  void chooseBuiltIn(const Lists& l);
  void chooseUserFile(const Lists& l);

  int userFileKind_;
};

}  // namespace q24
