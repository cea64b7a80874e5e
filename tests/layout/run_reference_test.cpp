// The run against a literal element-by-element reading of the file.
#include <random>

#include <gtest/gtest.h>

#include "layout/run_sections.h"
#include "run/run_plan.h"
#include "support/interp_support.h"
#include "support/random_format.h"
#include "support/recording_painter.h"
#include "support/reference_run.h"
#include "support/section_compare.h"

namespace tessary {
namespace {

TEST(RunReference, SectionsEqualTheElementByElementRun)
{
    const TUserStructs& structs = test::kRandomStructs;
    std::mt19937 random(20261214);
    test::TFixedPitchMetrics metrics(6);
    // Every other round plans through parses kept from earlier rounds, as a
    // window does: the same texts must plan alike whichever format they stand in.
    TLimitCache cache;
    for (int round = 0; round < 1500; ++round) {
        const auto file = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        const auto displayFormat = static_cast<TDisplayFormat>(random() % 3);
        const auto width = static_cast<std::int32_t>(random() % 401);
        const TByteOrder byteOrder = test::randomByteOrder(random);

        test::TRecordingPainter expectedPainter, actualPainter;
        const test::TReferenceRun expected =
            test::referenceRun(file, format, structs, displayFormat, byteOrder, metrics, &expectedPainter, width);
        const TRunPlan plan =
            planRun(*file, format, structs, {displayFormat, ".", byteOrder}, round % 2 == 0 ? nullptr : &cache);
        const auto actual = buildSections(plan, file, metrics, &actualPainter, width);

        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(plan.limitNotReached, expected.limitNotReached);
        ASSERT_EQ(plan.limitError, expected.limitError);
        ASSERT_EQ(actual.size(), expected.sections.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            ASSERT_NO_FATAL_FAILURE(test::expectSameSection(actual[k], expected.sections[k], k));
        }
        ASSERT_EQ(actualPainter.calls, expectedPainter.calls);
    }
}

}  // namespace
}  // namespace tessary
