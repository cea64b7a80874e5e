// Text and TextZ panels in a plan, and strings compared with them in limits.
#include <gtest/gtest.h>

#include "run/run_plan.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// Runs planRun over small in-memory files and checks the panels and limit errors that come back.
// Two tables drive it: the first varies the whole format over fixed bytes and looks at the last
// panel, the second keeps three panels fixed and varies the limit of a fourth. A limit that starts
// with = is an expression over earlier panels, so it yields either a count or an error text.
TEST(PlanText, TextAndTextZReadOneElementOfTheirBytes)
{
    // "IHDR", a NUL-terminated "hi", 3 bytes without a NUL, then the end.
    const TMemorySource file(test::bytesFromHex("49484452 686900 414243"));
    struct TCase {
        std::vector<TPanelFormat> format;
        // Of the last panel: its elements, bytes, start, terminated.
        std::int64_t count;
        // size includes the NUL: "hi" from offset 4 takes 3 bytes. A panel with no element still
        // has size 1.
        std::uint64_t size, start;
        bool terminated;
        // Belongs to the whole plan: 11 bytes asked of 10 set it, a TextZ that meets the end
        // without a NUL does not.
        bool limitNotReached;
    };
    const TCase cases[] = {
        {{{"Text", "4"}}, 1, 4, 0, false, false},
        {{{"text", "EOF"}}, 1, 10, 0, false, false},
        {{{"Text", "0"}}, 0, 1, 0, false, false},
        {{{"Text", "11"}}, 1, 11, 0, false, true},  // cut by the end, like a Skip past it
        {{{"Text", "4"}, {"TextZ", "EOF"}}, 1, 3, 4, true, false},
        {{{"Text", "4"}, {"TEXTZ", "2"}}, 1, 2, 4, false, false},    // no NUL within its limit
        {{{"Text", "7"}, {"TextZ", "EOF"}}, 1, 3, 7, false, false},  // none before the end
        {{{"Text", "10"}, {"TextZ", "EOF"}}, 0, 1, 10, false, false},
        {{{"Text", "=3 + 1"}, {"Text", "=@pos - 2"}}, 1, 2, 4, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.format.back().dataType + ":" + c.format.back().limit);
        const TRunPlan plan = planRun(file, c.format, {}, {});
        ASSERT_FALSE(plan.limitError) << plan.limitError->error.text();
        // One plan per format entry shows the run did not stop early, and back() below needs a
        // panel.
        ASSERT_EQ(plan.panels.size(), c.format.size());
        const TPanelPlan& last = plan.panels.back();
        EXPECT_EQ(last.count, c.count);
        EXPECT_EQ(last.elementSize, c.size);
        EXPECT_EQ(last.start, c.start);
        EXPECT_EQ(last.terminated, c.terminated);
        EXPECT_EQ(plan.limitNotReached, c.limitNotReached);
    }
}

TEST(PlanText, StringsCompareWithTextsOnly)
{
    // The panels before the limit take 4 + 1 + 2 bytes, which leaves the two FF bytes for up to
    // two elements of panel 4.
    const TMemorySource file(test::bytesFromHex("49484452 05 0041 FFFF"));
    struct TCase {
        std::string limit;
        // A comparison gives 1 or 0, which becomes the count itself.
        std::int64_t count;  // of panel 4, when error is empty
        // Columns count from 1 with the = included, so in =@1 == "IHDR" the string stands at
        // column 8.
        std::string error;
    };
    const TCase cases[] = {
        {"=@1 == \"IHDR\"", 1, ""},
        {"=@1 != \"IHDR\"", 0, ""},
        {"=\"IHDR\" == @1", 1, ""},
        {"=@1 == \"IHD\"", 0, ""},
        {"=@1 == \"IHDR\" && @2 == 5 ? 2 : 0", 2, ""},
        {"=@3 == \"\\0A\"", 1, ""},  // escapes: a NUL, then A
        {"=@3 == \"\\x00\\x41\"", 1, ""},
        {"=last(@1) == \"IHDR\"", 1, ""},
        {"=@1 + 1", 0, "column 2: @1 is a text; compare it with a string, as in @1 == \"IEND\""},
        {"=@1 == \"IHDR\" + 1", 0, "column 8: a string compares with == or != to a text only"},
        {"=@2 == \"A\"", 0, "column 8: a string compares with == or != to a text only"},
        {"=\"A\" == \"A\"", 0, "column 2: a string compares with == or != to a text only"},
        {"=@1 < \"J\"", 0, "column 7: a string compares with == or != to a text only"},
        {"=@1 ? 1 : 0", 0, "column 2: @1 is a text; compare it with a string, as in @1 == \"IEND\""},
        {"=@1.2 == \"A\"", 0, "panel 1 is not a struct, so it has no entry 2"},
        {"=@1 == \"IHDR", 0, "column 8: the string has no closing \""},
        {"=@1 == \"\\q\"", 0, "column 9: unknown escape in the string"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::vector<TPanelFormat> format = {{"Text", "4"}, {"uInt8", "1"}, {"Text", "2"}, {"uInt8", c.limit}};
        const TRunPlan plan = planRun(file, format, {}, {});
        if (!c.error.empty()) {
            // Stops the test before the next line would dereference an empty limitError.
            ASSERT_TRUE(plan.limitError);
            EXPECT_EQ(plan.limitError->error.text(), c.error);
            continue;
        }
        ASSERT_FALSE(plan.limitError) << plan.limitError->error.text();
        EXPECT_EQ(plan.panels[3].count, c.count);
    }
}

}  // namespace
}  // namespace tessary
