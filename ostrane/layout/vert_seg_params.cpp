#include "layout/vert_seg_params.h"

#include <algorithm>
#include <iterator>

namespace ostrane {

namespace {

// In the order of VertSegParam, in percent.
constexpr std::int32_t kVertSegDefaults[kVertSegParamCount] = {105, 20, 7, 10, 40, 45, 30,
                                                                70,  125, 115, 135, 100, 30, 30};

}  // namespace

std::int32_t vertSegDefaults[kVertSegParamCount];
std::int32_t vertSegParams[kVertSegParamCount];

void initVertSegParams() { std::copy(std::begin(kVertSegDefaults), std::end(kVertSegDefaults), vertSegDefaults); }

void resetVertSegParams() { std::copy(std::begin(vertSegDefaults), std::end(vertSegDefaults), vertSegParams); }

}  // namespace ostrane
