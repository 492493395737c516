// The layout library's tables as the library writes them when it starts:
// tests that run whole layout steps see the thresholds the program sees,
// whichever test of the binary runs first.
#include <gtest/gtest.h>

#include "layout/layout_thresholds.h"
#include "layout/ruled_line_params.h"
#include "layout/vert_pass_params.h"
#include "layout/vert_seg_params.h"

namespace {

class LayoutDefaults : public ::testing::Environment {
public:
    void SetUp() override {
        ostrane::initRuledLineParams();
        ostrane::writeLayoutThresholdDefaults();
        ostrane::initLayPassParams();
        ostrane::initVertSegParams();
    }
};

[[maybe_unused]] const ::testing::Environment* const kLayoutDefaults =
    ::testing::AddGlobalTestEnvironment(new LayoutDefaults);

}  // namespace
