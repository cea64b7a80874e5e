/*
 * Checks the width that interpreters report for a type in a display format, using metrics that
 * price each character at 7 units and record the texts they are asked to measure. A table pins the
 * primitives first. The struct test then adds up the primitives' own answers plus bracket and
 * separators, so it relies on the table being right. The last tests cover the fixed texts and
 * display formats outside the known three.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "interp/interpreters.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

using test::contextFor;
using test::TFixedPitchMetrics;

constexpr std::int32_t kPitch = 7;

struct TWidthCase {
    TTypeIndex type;
    TDisplayFormat format;
    const char* measured;  // the one text that is measured
    std::int32_t times;    // how often its width counts
};

// Digit counts follow from the size: an Int16 has 4 hex digits plus a place for the minus sign, so
// 5, while uInt16 needs just 4. Binary shows raw bits and has no sign place. Decimal integers
// measure their longest value, sign included.
const TWidthCase kWidthCases[] = {
    {tiInt8, dfBase10, "-128", 1},
    {tiInt8, dfHex, "0", 3},
    {tiInt8, dfBinary, "0", 8},
    {tiUInt8, dfBase10, "255", 1},
    {tiUInt8, dfHex, "0", 2},
    {tiUInt8, dfBinary, "0", 8},
    {tiInt16, dfBase10, "-32768", 1},
    {tiInt16, dfHex, "0", 5},
    {tiInt16, dfBinary, "0", 16},
    {tiUInt16, dfBase10, "65535", 1},
    {tiUInt16, dfHex, "0", 4},
    {tiUInt16, dfBinary, "0", 16},
    {tiInt32, dfBase10, "-2147483648", 1},
    {tiInt32, dfHex, "0", 9},
    {tiInt32, dfBinary, "0", 32},
    {tiUInt32, dfBase10, "4294967295", 1},
    {tiUInt32, dfHex, "0", 8},
    {tiUInt32, dfBinary, "0", 32},
    {tiInt64, dfBase10, "-9223372036854775808", 1},
    {tiInt64, dfHex, "0", 17},
    {tiInt64, dfBinary, "0", 64},
    {tiUInt64, dfBase10, "18446744073709551615", 1},
    {tiUInt64, dfHex, "0", 16},
    {tiUInt64, dfBinary, "0", 64},
    {tiSingle, dfBase10, "0", 20},
    {tiSingle, dfHex, "use another data type", 1},
    {tiSingle, dfBinary, "0", 32},
    {tiDouble, dfBase10, "0", 22},
    {tiDouble, dfHex, "use another data type", 1},
    {tiDouble, dfBinary, "0", 64},
    {tiExtended, dfBase10, "0", 22},
    {tiExtended, dfHex, "use another data type", 1},
    {tiExtended, dfBinary, "0", 80},
};

TEST(MaxWidth, PrimitiveWidthsMeasureTheirSampleText)
{
    // Every type in every format has its row.
    ASSERT_EQ(std::size(kWidthCases), 3 * kTypeCount);
    for (const TWidthCase& c : kWidthCases) {
        // Fresh metrics for each row, so that the recorded texts below belong to this row alone.
        TFixedPitchMetrics metrics(kPitch);
        const std::int32_t width = typeInterpreters[c.type].maxWidth(metrics, contextFor(c.format));
        const auto length = static_cast<std::int32_t>(std::string_view(c.measured).size());
        // For Int8 in decimal this is 7 * 4 * 1 = 28; in hex, 7 * 1 * 3 = 21.
        EXPECT_EQ(width, kPitch * length * c.times) << typeNames[c.type] << " format " << int(c.format);
        // Exactly one measurement is allowed: a run of digits is one "0" measured and multiplied,
        // not a string of zeros.
        EXPECT_EQ(metrics.measured, std::vector<std::string>{c.measured}) << typeNames[c.type];
    }
}

TEST(MaxWidth, StructIsItsEntriesPlusBracketAndSeparators)
{
    TFixedPitchMetrics metrics(kPitch);
    const std::vector<TTypeIndex> entries = {tiInt8, tiUInt32, tiDouble};
    for (TDisplayFormat format : {dfBase10, dfHex, dfBinary}) {
        auto context = contextFor(format);
        context.currentStruct = entries;
        // With a pitch of 7 this is 14 + 63 = 77 before the entries are added.
        std::int32_t expected = kPitch * 2 + 3 * kPitch * 3;  // "[ " and three " | "
        for (TTypeIndex entry : entries) expected += typeInterpreters[entry].maxWidth(metrics, context);
        EXPECT_EQ(structInterpreter.maxWidth(metrics, context), expected) << int(format);
    }
    // Int8 and uInt32 in decimal: "-128", "4294967295", "[ ", two " | ".
    const std::vector<TTypeIndex> pair = {tiInt8, tiUInt32};
    auto context = contextFor(dfBase10);
    context.currentStruct = pair;
    // Written out in characters, unlike the sum above, so an error shared by the struct and its
    // entries would still show: 22 characters, 154 units.
    EXPECT_EQ(structInterpreter.maxWidth(metrics, context), kPitch * (4 + 10 + 2 + 3 + 3));
    // Int16 and uInt16 in hex: five and four zeros, "[ ", two " | ".
    const std::vector<TTypeIndex> shorts = {tiInt16, tiUInt16};
    context = contextFor(dfHex);
    context.currentStruct = shorts;
    EXPECT_EQ(structInterpreter.maxWidth(metrics, context), kPitch * (5 + 4 + 2 + 3 + 3));
}

TEST(MaxWidth, EmptyStructAndUnknownMeasureTheirFixedTexts)
{
    TFixedPitchMetrics metrics(kPitch);
    const auto context = contextFor(dfHex);
    // The context names no entries, which is what makes the struct empty here.
    EXPECT_EQ(structInterpreter.maxWidth(metrics, context), kPitch * 19);  // "no items to display"
    EXPECT_EQ(unknownInterpreter.maxWidth(metrics, context), kPitch * 7);  // "unknown"
    EXPECT_EQ(metrics.measured, (std::vector<std::string>{"no items to display", "unknown"}));
}

TEST(MaxWidth, UnknownDisplayFormatRaisesInvalidType)
{
    TFixedPitchMetrics metrics(kPitch);
    const std::vector<TTypeIndex> entries = {tiUInt8};
    for (TDisplayFormat format : {TDisplayFormat{3}, TDisplayFormat{255}}) {
        auto context = contextFor(format);
        for (TTypeIndex type = 0; type < kTypeCount; ++type) {
            // Caught by hand because the message is compared as well as the exception's type; a
            // type that returns a width is reported and the loop goes on to the others.
            try {
                (void)typeInterpreters[type].maxWidth(metrics, context);
                ADD_FAILURE() << typeNames[type] << " returned a width";
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "Invalid type");
            }
        }
        context.currentStruct = entries;
        // One entry is given so that the struct's width depends on a primitive that has none in
        // this format.
        EXPECT_THROW((void)structInterpreter.maxWidth(metrics, context), std::invalid_argument);
    }
}

}  // namespace
}  // namespace tessary
