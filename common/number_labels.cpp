// varnsgen_common_labels: the stand-in's words for the record's numbers (common/number_labels.h),
// the vocabulary's rows (vocabulary/labels.h).
#include "common/number_labels.h"

#include "vocabulary/kinds.h"
#include "vocabulary/labels.h"

namespace {

using vocabulary::Kind;
using vocabulary::KindBit;
// The rows' writes masks are copied into the export unconverted, so a bit that differed here would
// make a host misread which kinds have a number.
static_assert(COMMON_KIND_HUMAN == KindBit(Kind::human) &&
                  COMMON_KIND_PREDATOR == KindBit(Kind::predator) &&
                  COMMON_KIND_MONSTER == KindBit(Kind::monster),
              "the export's kind bits are the vocabulary's");

constexpr auto kRows = CommonLabelsOf(vocabulary::kNumberLabels);
// Holds only a pointer into kRows, which therefore needs static storage as well.
constexpr CommonLabels kAll = {kRows.data(), static_cast<std::uint32_t>(kRows.size())};

}  // namespace

extern "C" const CommonLabels* varnsgen_common_labels(void) {
    return &kAll;
}
