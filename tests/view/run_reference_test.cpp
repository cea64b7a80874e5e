// The run against a literal element-by-element reading of the file.
#include <random>

#include <gtest/gtest.h>

#include "support/interp_support.h"
#include "support/random_format.h"
#include "support/recording_painter.h"
#include "run/limit.h"
#include "run/run_plan.h"
#include "view/run_sections.h"
#include "run/resolve_type.h"

namespace tessary {
namespace {

// Lays out random files under random formats twice and demands the same outcome. One side walks
// the file with a single cursor, panel by panel, adding one text per element to that panel's
// section. The other goes through planRun and buildSections. Both then face the same comparisons:
// the end flag, the section and element counts, heights, line entries and finally the calls that
// drawing leaves in two separate recording painters.
struct TReferenceRun {
    std::vector<TSection> sections;
    bool limitNotReached = false;
};

// Reads every element through one stream, measuring before each read, and
// keeps every text: the straightforward way the run must look from outside.
TReferenceRun referenceRun(const std::shared_ptr<const TByteSource>& file,
                           std::span<const TPanelFormat> format, const TUserStructs& structs,
                           TDisplayFormat displayFormat, TByteOrder byteOrder, const TTextMetrics& metrics,
                           TTextPainter* canvas, std::int32_t width)
{
    TReferenceRun run;
    // One cursor serves all panels, so a panel starts at the byte where the one before it stopped.
    TReadCursor stream(file, 0);
    for (const TPanelFormat& panel : format) {
        // The section is added before anything is read, so a panel that finds the file already
        // used up still leaves an empty section, and the section count depends on that.
        TSection& section = run.sections.emplace_back(canvas, width);
        const TLimit limit = readLimit(panel.limit);
        const TResolvedType type = resolveType(panel.dataType, structs);
        TInterpContext context;
        context.displayFormat = displayFormat;
        context.byteOrder = byteOrder;
        if (type.userStruct) context.currentStruct = type.userStruct->Value;
        std::int32_t counter = 0;
        // The end of the file is checked before each element, also for counted panels. With a
        // count of 3, elements are read at counter 0, 1 and 2.
        while (stream.Position() < stream.Size() && (limit.untilEnd || counter < limit.count)) {
            ++counter;
            const std::int32_t w = type.interpreter->maxWidth(metrics, context);
            std::string t;
            type.interpreter->readText(stream, context, t);
            section.addElement(t, w);
        }
        section.calcHeight();
        // A count of 5 with bytes for only 3 elements ends here with 3 < 5: the flag is set and
        // later panels get no section at all. A count met exactly at the end of the file is not
        // short, so the next panel still gets its turn.
        if (!limit.untilEnd && counter < limit.count) {
            run.limitNotReached = true;
            break;
        }
    }
    return run;
}

TEST(RunReference, SectionsEqualTheElementByElementRun)
{
    const TUserStructs& structs = test::kRandomStructs;
    // The fixed seed repeats the same rounds on every run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(20261214);
    test::TFixedPitchMetrics metrics(6);
    for (int round = 0; round < 1500; ++round) {
        const auto file = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        const auto displayFormat = static_cast<TDisplayFormat>(random() % 3);
        const auto width = static_cast<std::int32_t>(random() % 401);
        const TByteOrder byteOrder = test::randomByteOrder(random);

        test::TRecordingPainter expectedPainter, actualPainter;
        const TReferenceRun expected =
            referenceRun(file, format, structs, displayFormat, byteOrder, metrics, &expectedPainter, width);
        const TRunPlan plan = planRun(file->size(), format, structs, {displayFormat, ".", byteOrder});
        const auto actual = buildSections(plan, file, metrics, &actualPainter, width);

        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(plan.limitNotReached, expected.limitNotReached);
        ASSERT_EQ(actual.size(), expected.sections.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            const TSection& a = actual[k];
            const TSection& e = expected.sections[k];
            ASSERT_EQ(a.elementCount(), e.elementCount()) << "section " << k;
            ASSERT_EQ(a.Height(), e.Height()) << "section " << k;
            ASSERT_EQ(a.LinesCount(), e.LinesCount()) << "section " << k;
            // The loop includes LinesCount itself, one past the last line, so the closing entry is
            // compared too.
            for (std::int64_t j = 0; j <= e.LinesCount(); ++j) ASSERT_EQ(a.lineEntry(j), e.lineEntry(j));
            const std::int64_t lines = e.LinesCount();
            // Asks for one line more than the section has, to compare how both stop at the end.
            // These calls also fill the two painters for the check after the loop.
            EXPECT_EQ(a.draw(0, 3, lines + 1), e.draw(0, 3, lines + 1));
        }
        ASSERT_EQ(actualPainter.calls, expectedPainter.calls);
    }
}

}  // namespace
}  // namespace tessary
