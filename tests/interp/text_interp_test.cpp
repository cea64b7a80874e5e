// Texts as a person reads them: every byte that is not printable ASCII or
// part of valid UTF-8 is an escape, and a text says when the file ends
// inside it or its terminator never came.
#include <gtest/gtest.h>

#include "interp/text_interp.h"
#include "support/fixed_pitch_metrics.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

TEST(TextInterp, BytesAsTheyShow)
{
    const struct {
        const char* hex;
        const char* shown;
    } cases[] = {
        {"49484452", "IHDR"},
        {"", ""},
        {"00", "\\0"},
        {"090A0D", "\\t\\n\\r"},
        {"5C", "\\\\"},                        // a backslash shows escaped, so no text is ambiguous
        {"22 27 7E 20", "\"'~ "},              // printable ASCII as itself
        {"7F 01 1F", "\\x7F\\x01\\x1F"},       // DEL and other controls
        {"C3A9", "\u00E9"},                    // two bytes of UTF-8
        {"E282AC", "\u20AC"},                  // three
        {"F09F9880", "\U0001F600"},            // four
        {"C3", "\\xC3"},                       // cut short
        {"C341", "\\xC3A"},                    // a continuation missing
        {"80", "\\x80"},                       // a stray continuation
        {"C0AF", "\\xC0\\xAF"},                // an overlong "/"
        {"E08080", "\\xE0\\x80\\x80"},         // overlong in three
        {"EDA080", "\\xED\\xA0\\x80"},         // a surrogate
        {"F4908080", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"F5808080", "\\xF5\\x80\\x80\\x80"},  // no such lead byte
        {"EFBFBD 41", "\uFFFD"
                      "A"},  // U+FFFD itself is a character
        {"FF FE 9C", "\\xFF\\xFE\\x9C"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = test::bytesFromHex(c.hex);
        std::string shown;
        appendTextEscaped(shown, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        EXPECT_EQ(shown, c.shown) << c.hex;
    }
}

TEST(TextInterp, ReadsItsBytesAndMarksWhatIsMissing)
{
    const auto file = std::make_shared<TMemorySource>(test::bytesFromHex("41424300 44"));
    const test::TFixedPitchMetrics metrics(6);
    struct TCase {
        std::uint64_t at, bytes;
        bool unterminated;
        std::string shown;
    };
    const TCase cases[] = {
        {0, 3, false, "ABC"},
        {0, 5, false, "ABC\\0D"},
        {3, 4, false, "\\0D??"},  // the file ends inside it
        {4, 1, true, "D (no NUL)"},
    };
    for (const TCase& c : cases) {
        TInterpContext context;
        context.textBytes = c.bytes;
        context.textUnterminated = c.unterminated;
        TReadCursor stream(file, c.at);
        std::string text;
        textInterpreter.readText(stream, context, text);
        EXPECT_EQ(text, c.shown);
        // Past its bytes, as far as the file goes.
        EXPECT_EQ(stream.Position(), std::min<std::uint64_t>(c.at + c.bytes, 5));
        EXPECT_EQ(textInterpreter.elementSize(context), c.bytes);
        // Its width holds it, whatever its bytes.
        EXPECT_GE(textInterpreter.maxWidth(metrics, context), metrics.TextWidth(text)) << c.shown;
    }
    // A text longer than is shown ends in an ellipsis; its values hold every byte.
    const auto large = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(kTextShownBytes + 10, 'x'));
    TInterpContext context;
    context.textBytes = kTextShownBytes + 10;
    TReadCursor stream(large, 0);
    std::string text;
    textInterpreter.readText(stream, context, text);
    EXPECT_EQ(text, std::string(kTextShownBytes, 'x') + "\u2026");
    stream.setPosition(0);
    std::vector<TValue> values;
    textInterpreter.readValues(stream, context, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_TRUE(values[0].isText && values[0].delivered);
    EXPECT_EQ(values[0].text.size(), kTextShownBytes + 10);
}

}  // namespace
}  // namespace tessary
