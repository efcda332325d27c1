#include "actions/filter_record.h"

namespace q24 {

std::vector<uint8_t> filterFileBody(const FilterRecord& record) {
  std::vector<uint8_t> body;
  body.reserve(FilterBodySize);
  for (int32_t x : record.v) {
    const auto u = static_cast<uint32_t>(x);
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return body;
}

void readFilterFileBody(FilterRecord& record, std::span<const uint8_t> body) {
  for (size_t n = 0; n < record.v.size() && 4 * n + 4 <= body.size(); ++n) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t{body[4 * n + i]} << (8 * i);
    record.v[n] = static_cast<int32_t>(u);
  }
}

}  // namespace q24
