// A leak-checked test that lays areas out: the layout and segmentation tables
// are set to their defaults, and layout runs without the recognition engines.
#pragma once

#include "layout/driver/driver_services.h"
#include "layout/layout_thresholds.h"
#include "testing/leak_check.h"
#include "recognition/horz_seg_params.h"
#include "layout/vert_pass_params.h"
#include "layout/vert_seg_params.h"

namespace ostrane {

class LayoutTablesTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        initLayPassParams();
        initHorzSegParams();
        initVertSegParams();
        // Layout alone: the small-field filter would need the engines.
        recognitionServices = {resetHorzSegParams, nullptr};
    }
    void TearDown() override {
        recognitionServices = {};
        LeakCheckedTest::TearDown();
    }
};

}  // namespace ostrane
