// varnsgen_common_labels: the stand-in's words for the record's numbers (common/number_labels.h),
// the vocabulary's rows (vocabulary/labels.h).
#include "common/number_labels.h"

#include <iterator>

#include "vocabulary/labels.h"

namespace {

constexpr CommonLabels kAll = {vocabulary::kNumberLabels,
                               static_cast<std::uint32_t>(std::size(vocabulary::kNumberLabels))};

}  // namespace

extern "C" const CommonLabels* varnsgen_common_labels(void) {
    return &kAll;
}
