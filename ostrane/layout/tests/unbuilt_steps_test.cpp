// The steps that are not built: each reports itself by its listed name once
// per layout run and never answers success.
#include "layout/driver/unbuilt_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cpict_info.h"
#include "layout/driver/hpipeline_hooks.h"
#include "layout/layout_context.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace {

using namespace ostrane;

// Each test runs inside its own unbuilt-step run with reports diverted into reported_, so a test
// sees just the steps it reached itself.
class UnbuiltStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reports come once per run, so without a new run a step reached by an earlier test would
        // stay silent here.
        beginUnbuiltStepRun();
        // The lambda captures nothing and gets the vector through the user pointer. That pointer
        // refers to a fixture member, so TearDown must put the previous report back before the
        // fixture is destroyed.
        previous_ = setUnbuiltStepReport({[](void* user, const UnbuiltStep& step) {
                                              static_cast<std::vector<std::string>*>(user)->push_back(step.name);
                                          },
                                          &reported_});
    }
    void TearDown() override {
        setUnbuiltStepReport(previous_);
        beginUnbuiltStepRun();
    }
    std::vector<std::string> reported_;
    UnbuiltStepReport previous_;
};

TEST_F(UnbuiltStepsTest, EveryNameIsListedOnceWithWhatStandsIn) {
    std::set<std::string> names;
    for (const UnbuiltStep& step : unbuiltSteps()) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(names.insert(step.name).second) << "listed twice";
        EXPECT_GT(std::strlen(step.standIn), 10u);
    }
}

TEST_F(UnbuiltStepsTest, EveryHookReportsItsOwnListedNameAndNeverSuccess) {
    LayoutContext context{};
    struct Row {
        const char* name;
        std::function<int()> call;
        int answer;  // what the hook gives back
    };
    // Each row pairs a hook with the name it must report and the code it must return; a hook
    // without a row is not checked here.
    const Row rows[] = {
        {"findColumnStarts", [&] { return textAreaColumnStarts(context, 0); }, kNotBuilt},
    };
    std::set<std::string> listed;
    for (const UnbuiltStep& step : unbuiltSteps()) listed.insert(step.name);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The list is emptied for each row but the run is not restarted, so two rows reaching the
        // same step would leave the second with no report.
        reported_.clear();
        EXPECT_EQ(row.call(), row.answer);
        EXPECT_EQ(reported_, std::vector<std::string>{row.name});
        EXPECT_EQ(listed.count(row.name), 1u);
    }
}

TEST_F(UnbuiltStepsTest, AStepIsReportedOncePerRun) {
    // front() on an empty list is undefined, so the test stops here if nothing is listed.
    ASSERT_FALSE(unbuiltSteps().empty());
    const char* name = unbuiltSteps().front().name;
    EXPECT_EQ(reachUnbuiltStep(name), kNotBuilt);
    EXPECT_EQ(reachUnbuiltStep(name), kNotBuilt);
    EXPECT_EQ(reported_.size(), 1u);
    beginUnbuiltStepRun();
    reachUnbuiltStep(name);
    // The list is not cleared in between: one report from the first run plus one from the second
    // make 2.
    EXPECT_EQ(reported_.size(), 2u) << "a new run reports it again";
}

}  // namespace
