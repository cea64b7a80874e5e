// Limit expressions, through the plan: the grammar, the values of
// references and every way a limit has no value, as one table.
#include <gtest/gtest.h>

#include "run/run_plan.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// One row of the table. The constructor lets a row give just the text and its value; error then
// stays empty, which means the limit must succeed, and the limit belongs to a uInt8 panel.
struct TExpressionCase {
    TExpressionCase(std::string t, std::int64_t v, std::string e = {}, const char* panelType = "uInt8")
        : text(std::move(t))
        , value(v)
        , error(std::move(e))
        , type(panelType)
    {}
    std::string text;
    std::int64_t value;  // when error is empty
    std::string error;   // the error's text, with its column
    const char* type;    // of the panel whose limit it is
};

// Panels 1 to 9 hold known values at known places; panel 10 carries the
// limit under test, from offset 59 of a file that promises 1 TiB (the
// bytes past 59 are not there, so no count is cut by the file's end).
class TExpressionFixture {
public:
    // The values are little-endian and follow one another without gaps. Panel 1 holds 200, -2,
    // 70000, a Double, 5 and -1; panel 2 starts at 24 with 7, 0 and 255. Panel 3 skips to 32, the
    // Double runs to 40, panel 5 reads nothing there and panel 6 takes byte 40. Panel 7 holds
    // 2147483647 and -5 from 41, panel 8 the largest unsigned 64-bit value from 49, and panel 9
    // holds 4660 (0x1234) from 57. Adding or removing a byte moves offsets that the table expects.
    TExpressionFixture()
        : fFile(std::make_shared<TMemorySource>(
                    test::bytesFromHex("C8 FEFF 70110100 000000000000F83F 0500000000000000 FF"  // 1: Header
                                       "07 00 FF"                                               // 2: uInt8 x3
                                       "AAAAAAAAAA"                                             // 3: Skip 5
                                       "0000000000000000"                                       // 4: Double
                                       "00"                                                     // 6: unknown, one byte
                                       "FFFFFF7F FBFFFFFF"                                      // 7: Int32 x2
                                       "FFFFFFFFFFFFFFFF"                                       // 8: uInt64
                                       "3412")),                                                // 9: Int16
                1ull << 40)
    {}

    // Plans the eleven panels anew for a case; only the file is shared between cases.
    TRunPlan plan(const TExpressionCase& c) const
    {
        // Panel 10, at index 9, takes the type and limit under test; the uInt8 after it shows
        // where the run goes on.
        std::vector<TPanelFormat> format = {{"Header", "1"}, {"uInt8", "3"},   {"Skip", "5"},  {"Double", "1"},
                                            {"uInt8", "0"},  {"nothing", "1"}, {"Int32", "2"}, {"uInt64", "1"},
                                            {"Int16", "1"},  {c.type, c.text}, {"uInt8", "1"}};
        // The entries are packed: 1 + 2 + 4 + 8 + 8 + 1 bytes make the 24 that put panel 2 at
        // offset 24.
        const TUserStructs structs = {{"Header", {tiUInt8, tiInt16, tiUInt32, tiDouble, tiUInt64, tiInt8}}};
        return planRun(fFile, format, structs, {});
    }

private:
    TSizedSource fFile;
};

// Puts depth pairs of parentheses around a 1: nested(2) is "=((1))". A depth of 100 is accepted;
// with 101 the fault is at column 102, since the "=" takes column 1. The branch after a ":" uses
// up a level too, so in the case that starts with "=1 ? 2 : " the 100th parenthesis, at column 9 +
// 100 = 109, is already too deep.
std::string nested(int depth) { return "=" + std::string(depth, '(') + "1" + std::string(depth, ')'); }

// Runs each limit through planRun as that of panel 10. The result is read off the plan according
// to the panel's type: a count, the bytes of a Skip or the target of an At. An error found while
// parsing, such as a reference to panel 11, carries a column; one that shows only while
// evaluating, such as a division by zero, does not.
TEST(LimitExpression, ValuesAndErrors)
{
    // The tail shared by the messages for panels that come later; the tested panel itself has a
    // wording of its own.
    const std::string later = " comes after this panel; a limit refers only to panels before it";
    // Values range from -2^63 to 2^64 - 1; anything outside overflows: 1 << 63 is positive, so >>
    // 62 gives 2, while -1 << 63 << 1 would be -2^64. Bitwise operators treat a negative number as
    // having ones without end to its left: ~5 is -6, and $FFFFFFFFFFFFFFFF ^ -1 would again be
    // -2^64. As in C, == binds tighter than &, so 3 & 1 == 1 is 3 & (1 == 1). A side that &&, ||
    // or ?: does not need is not evaluated, so 1/0 there is no error. Elements count from 0,
    // entries from 1.
    const TExpressionCase cases[] = {
        // Numbers, operators, precedence, spaces.
        {"=0", 0},
        {"=42", 42},
        {"=$10", 16},
        {"=0x1F", 31},
        {"=0X1f", 31},
        {"= 1 + 2 * 3", 7},
        {"=(1+2)*3", 9},
        {"=\t1 +\t1  ", 2},
        {"=7/2", 3},
        {"=7 - -7/2", 10},  // division truncates towards zero
        {"=7 % 3", 1},
        {"=-7 % 3 + 5", 4},  // the remainder takes the dividend's sign
        {"=10 - 2 - 3", 5},
        {"=100 / 10 / 5", 2},
        {"=2 * 3 % 4", 2},
        {"=--3", 3},
        {"=+3", 3},
        {"=-+-3", 3},
        {"=!0", 1},
        {"=!5", 0},
        {"=1 == 1", 1},
        {"=1 != 1", 0},
        {"=2 < 3", 1},
        {"=3 <= 3", 1},
        {"=2 > 3", 0},
        {"=3 >= 4", 0},
        {"=1 < 2 == 1", 1},
        {"=1 && 2", 1},
        {"=0 && 1/0", 0},  // the right side is not evaluated
        {"=1 || 1/0", 1},
        {"=0 || 0", 0},
        {"=0 || 7", 1},
        {"=1 ? 5 : 1/0", 5},
        {"=0 ? 1/0 : 6", 6},
        {"=0 ? 1 : 0 ? 2 : 3", 3},
        {"=1 ? 0 ? 4 : 5 : 6", 5},
        {"=1 + 2 == 3 && 4 > 3 ? 10 : 20", 10},
        {"=min(3, 9)", 3},
        {"=MAX(3,9)", 9},
        {"=max(min(1, 2), 0) + min (4, max(5, 6))", 5},
        {"=2147483647", 2147483647},
        {"=9223372036854775807 - 9223372036854775800", 7},
        // Bitwise operators and shifts, in C's precedence.
        {"=6 & 3", 2},
        {"=6 | 3", 7},
        {"=6 ^ 3", 5},
        {"=6 & 3 | 8 ^ 1", 11},
        {"=1 | 2 == 2", 1},
        {"=3 & 1 == 1", 1},
        {"=5 & 3 && 0 | 2", 1},
        {"=1 ^ 1 ^ 1", 1},
        {"=1 + 1 << 2", 8},
        {"=2 < 1 << 2", 1},
        {"=1 << 63 >> 62", 2},
        {"=(-8 >> 1) + 10", 6},  // shifts right keep the sign
        {"=0 << 100", 0},
        {"=~5 + 10", 4},
        {"=~0 & 7", 7},
        {"=~~9", 9},
        {"=$FF & ~$F0", 15},
        {"=($FFFFFFFFFFFFFFFF & ~$F0) == $FFFFFFFFFFFFFF0F", 1},
        // Unsigned 64-bit values and the edges of the range.
        {"=18446744073709551615 - 18446744073709551610", 5},
        {"=$FFFFFFFFFFFFFFFF == 18446744073709551615", 1},
        {"=9223372036854775807 + 1 == 9223372036854775808", 1},
        {"=(-9223372036854775807 - 1) / -1 == 1 << 63", 1},
        {"=-(-9223372036854775807 - 1) > 9223372036854775807", 1},
        {"=18446744073709551615 / 4294967296 == 4294967295", 1},
        {"=-9223372036854775807 - 1 < 18446744073709551615", 1},
        {"=$7FFFFFFFFFFFFFFF / $100000000", 2147483647},
        {"=(-9223372036854775807 - 1) % -1", 0},
        {nested(100), 1},
        {"=" + std::string(100, '-') + "1 + 2", 3},
        // References.
        {"=@1.1", 200},
        {"=@1.2 + 3", 1},
        {"=@1.3", 70000},
        {"=@1[0].3 / 2", 35000},
        {"=@1.5", 5},
        {"=@1.6 + 1", 0},
        {"=@2", 7},
        {"=@2[2]", 255},
        {"=@ 2 [ 2 ]", 255},
        {"=@7", 2147483647},
        {"=@7[1] + 5", 0},
        {"=@9", 4660},
        {"=@8 == 18446744073709551615", 1},
        {"=@8 & 0xFF", 255},
        {"=@8 >> 60", 15},
        {"=@8 - 18446744073709551600", 15},
        {"=@8 > @7", 1},
        // Elements by any expression.
        {"=@2[1 + 1]", 255},
        {"=@2[@2 - 6]", 0},
        {"=@1[0 * 5].3", 70000},
        {"=@7[@2[1] + 1] + 5", 0},
        {"=@2[(1)]", 0},
        // Where readings and elements start and end.
        {"=offset(@2)", 24},
        {"=offset(@2[2])", 26},
        {"=OFFSET(@2[@2 - 5])", 26},
        {"=end(@2)", 27},
        {"=end(@2[0])", 25},
        {"=offset(@1.3)", 3},
        {"=end(@1.3)", 7},
        {"=end(@1[0].6)", 24},
        {"=offset(@3)", 27},  // a Skip's bytes
        {"=end(@3)", 32},
        {"=end(@4) - offset(@4)", 8},
        {"=offset(@5)", 40},  // no elements: where it would have read
        {"=end(@5)", 40},
        {"=end(@6) - offset(@6)", 1},  // an unknown type reads a byte an element
        {"=@pos - end(@9)", 0},
        // Outside records the last reading is the latest.
        {"=last(@2)", 7},
        {"=last(@1.3)", 70000},
        {"=offset(last(@7))", 41},
        {"=end( last ( @7[1] ) )", 49},
        {"=@pos", 59},
        {"=@POS", 59},
        {"=@size - 1099511627000", 776},
        {"=@2 == 7 ? @1.1 : @5", 200},
        {"=0 && @5", 0},
        // Syntax, with the column of the fault.
        {"=", 0, "column 2: the expression is empty"},
        {"=  ", 0, "column 4: the expression is empty"},
        {"=1 +", 0, "column 5: expected a number, a reference or \"(\""},
        {"=*2", 0, "column 2: expected a number, a reference or \"(\""},
        {"=(1", 0, "column 4: expected \")\""},
        {"=1 ? 2", 0, "column 7: expected \":\""},
        {"=min(1 2)", 0, "column 8: expected \",\""},
        {"=min(1, 2", 0, "column 10: expected \")\""},
        {"=min 1", 0, "column 6: expected \"(\" after min"},
        {"=foo(1)", 0, "column 2: unknown name \"foo\""},
        {"=@x", 0, "column 2: unknown name \"@x\""},
        {"=@", 0, "column 3: expected a panel number, \"pos\", \"size\" or \"rec\" after \"@\""},
        {"=@-1", 0, "column 3: expected a panel number, \"pos\", \"size\" or \"rec\" after \"@\""},
        {"=@2[", 0, "column 5: expected an element number after \"[\""},
        {"=@2[1", 0, "column 6: expected \"]\""},
        {"=@1.", 0, "column 5: expected an entry number or name after \".\""},
        {"=@1.0", 0, "column 5: entries are numbered from 1"},
        {"=@0", 0, "column 2: panels are numbered from 1"},
        {"=$", 0, "column 2: expected hexadecimal digits after \"$\""},
        {"=1+0xg", 0, "column 4: expected hexadecimal digits after \"0x\""},
        {"=1 2", 0, "column 4: unexpected \"2\""},
        {"=1 = 2", 0, "column 4: unexpected \"=\""},
        {"=12ab", 0, "column 4: unexpected \"a\""},
        {"=1 &", 0, "column 5: expected a number, a reference or \"(\""},
        {"=1 >>> 2", 0, "column 6: expected a number, a reference or \"(\""},
        {"=@2[1 + ]", 0, "column 9: expected a number, a reference or \"(\""},
        {"=@2[]", 0, "column 5: expected an element number after \"[\""},
        {"=offset(1)", 0, "column 9: expected a reference after \"offset(\""},
        {"=offset(foo)", 0, "column 9: expected a reference after \"offset(\""},
        {"=offset @2", 0, "column 9: expected \"(\" after offset"},
        {"=last(offset(@2))", 0, "column 7: expected a reference after \"last(\""},
        {"=offset(@2", 0, "column 11: expected \")\""},
        {"=end(last(@2)", 0, "column 14: expected \")\""},
        {"=offset(@pos)", 0, "column 10: expected a panel number, \"pos\", \"size\" or \"rec\" after \"@\""},
        {"=1\x01", 0, "column 3: unexpected byte 0x01"},
        {"=18446744073709551616", 0, "column 2: the number is too large for 64-bit arithmetic"},
        {"=1 + $10000000000000000", 0, "column 6: the number is too large for 64-bit arithmetic"},
        {"=@99999999999999999999", 0, "column 3: the number is too large for 64-bit arithmetic"},
        {nested(101), 0, "column 102: the expression is nested too deeply"},
        {"=" + std::string(101, '-') + "1", 0, "column 102: the expression is nested too deeply"},
        {"=1 ? 2 : " + std::string(100, '(') + "0 ? 3 : 4" + std::string(100, ')'), 0,
         "column 109: the expression is nested too deeply"},
        // Arithmetic.
        {"=1/0", 0, "division by zero"},
        {"=5 % (2-2)", 0, "division by zero"},
        {"=18446744073709551615 + 1", 0, "the arithmetic overflows 64 bits"},
        {"=-9223372036854775807 - 2", 0, "the arithmetic overflows 64 bits"},
        {"=4611686018427387904 * 4", 0, "the arithmetic overflows 64 bits"},
        {"=-18446744073709551615", 0, "the arithmetic overflows 64 bits"},
        {"=~18446744073709551615", 0, "the arithmetic overflows 64 bits"},
        {"=$FFFFFFFFFFFFFFFF ^ -1", 0, "the arithmetic overflows 64 bits"},
        {"=~$FFFFFFFFFFFFFFF0", 0, "the arithmetic overflows 64 bits"},  // -2^64 + 15
        {"=1 << 64", 0, "the arithmetic overflows 64 bits"},
        {"=-1 << 63 << 1", 0, "the arithmetic overflows 64 bits"},
        {"=@8 + 1", 0, "the arithmetic overflows 64 bits"},
        {"=1 << -1", 0, "a shift by -1 bits"},
        {"=9223372036854775808", 0, "the result 9223372036854775808 is not a count from 0 to 2147483647"},
        {"=@8", 0, "the result 18446744073709551615 is not a count from 0 to 2147483647"},
        {"=-1", 0, "the result -1 is not a count from 0 to 2147483647"},
        {"=2147483648", 0, "the result 2147483648 is not a count from 0 to 2147483647"},
        // References that name no integer read before.
        {"=@10", 0, "column 2: panel 10 is this panel; a limit refers only to panels before it"},
        {"=@11", 0, "column 2: panel 11" + later},
        {"=1 + @12.3", 0, "column 6: panel 12" + later},
        {"=@3", 0, "panel 3 is a Skip and holds no values"},
        {"=@4", 0, "@4 is a Double, not an integer"},
        {"=@1.4", 0, "@1.4 is a Double, not an integer"},
        {"=@5", 0, "panel 5 has no element 0 (it read 0)"},
        {"=@2[3]", 0, "panel 2 has no element 3 (it read 3)"},
        {"=@2[@1.1]", 0, "panel 2 has no element 200 (it read 3)"},
        {"=@2[-1]", 0, "panel 2 has no element -1 (it read 3)"},
        {"=offset(@2[3])", 0, "panel 2 has no element 3 (it read 3)"},
        {"=offset(@5[0])", 0, "panel 5 has no element 0 (it read 0)"},
        {"=offset(@3[0])", 0, "panel 3 is a Skip and holds no values"},
        {"=offset(@2.1)", 0, "panel 2 is not a struct, so it has no entry 1"},
        {"=end(@10)", 0, "column 6: panel 10 is this panel; a limit refers only to panels before it"},
        {"=@6", 0, "panel 6 has a type that is not known and holds no values"},
        {"=@1", 0, "panel 1 is a struct: name an entry, as in @1.1"},
        {"=@1[0]", 0, "panel 1 is a struct: name an entry, as in @1.1"},
        {"=@1.7", 0, "panel 1 has no entry 7"},
        {"=@2.1", 0, "panel 2 is not a struct, so it has no entry 1"},
        {"=@rec", 0, "@rec is outside any record"},
        // A Skip counts bytes, beyond 2^31 too, and never backwards.
        {"=@1.3", 70000, "", "Skip"},
        {"=4294967296", 4294967296, "", "sKIP"},
        {"=-1", 0, "a Skip of -1 bytes would go backwards", "skip"},
        {"=@1.2", 0, "a Skip of -2 bytes would go backwards", "Skip"},
        // An At goes to an offset, backwards too, and never before the file.
        {"=@1.3", 70000, "", "At"},
        {"=offset(@2)", 24, "", "aT"},
        {"=@8 >> 24", 1099511627775, "", "at"},
        {"=-1", 0, "the offset -1 is before the start of the file", "AT"},
    };
    const TExpressionFixture fixture;
    for (const TExpressionCase& c : cases) {
        // Keeps the deeply nested texts short in the trace.
        SCOPED_TRACE(c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text);
        const TRunPlan plan = fixture.plan(c);
        if (!c.error.empty()) {
            ASSERT_TRUE(plan.limitError.has_value());
            // Index 9 is panel 10: the plan counts from 0, expressions and messages from 1.
            EXPECT_EQ(plan.limitError->panel, 9u);
            EXPECT_EQ(plan.limitError->error.text(), c.error);
            // The run stops before the panel whose limit failed.
            EXPECT_EQ(plan.panels.size(), 9u);
            continue;
        }
        ASSERT_FALSE(plan.limitError.has_value()) << plan.limitError->error.text();
        // Panels 10 and 11 are indexed below, so a shorter plan has to stop the test here.
        ASSERT_EQ(plan.panels.size(), 11u);
        const TPanelPlan& panel = plan.panels[9];
        // An At reads nothing itself: atFrom keeps the place the run had reached, start is the
        // target, and the next panel starts there. For @8 >> 24 that is 1099511627775, the last
        // byte of the promised 1 TiB.
        if (panel.at) {
            EXPECT_EQ(panel.atFrom, 59u);
            EXPECT_EQ(panel.start, static_cast<std::uint64_t>(c.value));
            EXPECT_EQ(plan.panels[10].start, static_cast<std::uint64_t>(c.value));
            continue;
        }
        EXPECT_EQ(panel.start, 59u);
        // A Skip moves the next panel on by its bytes: =@1.3 skips 70000, so panel 11 starts at
        // 70059. Its limit may exceed 2147483647, the largest count accepted for a uInt8 panel.
        if (panel.skip) {
            EXPECT_EQ(panel.skipBytes, static_cast<std::uint64_t>(c.value));
            EXPECT_EQ(plan.panels[10].start, 59u + static_cast<std::uint64_t>(c.value));
        } else {
            EXPECT_EQ(panel.count, c.value);
        }
    }
}

// Values for a program alone: reference @N[i].K is 10 N + i + K, and @9 has
// none.
class TNumberedValues final : public TLimitValues {
public:
    TLimitValue value(const TLimitReference& reference) const override
    {
        // Panel 9 fails on evaluation, so the test can also compare errors that come after a
        // successful parse.
        if (reference.panel == 9) return {0, TLimitError{"no value", 0}};
        // For @2[1].3 that is 20 + 1 + 3 = 24.
        return {10 * reference.panel + reference.element + reference.entry, std::nullopt};
    }
    // Makes @pos > 50 hold, so the conditional in the test below takes @4 and leaves the failing
    // @9 alone.
    std::int64_t position() const override { return 100; }
    std::int64_t fileSize() const override { return 1000; }
};

// Puts the texts of the references before the value or error, so a reference left over from an
// earlier parse shows even when the value is right.
std::string outcome(const TLimitExpression& expression)
{
    std::string text;
    for (const TLimitReference& reference : expression.references()) text += reference.text() + " ";
    const TLimitValue value = expression.evaluate(TNumberedValues());
    return text + (value.ok() ? limitIntText(value.value) : value.error->text());
}

// A plan parses every limit into the same program in turn: nothing of one
// text stays in the next, whether the one before was longer, needed more
// stack, read other references or failed.
TEST(LimitExpression, ParsedAgainIntoOneProgram)
{
    std::string deep = "=1";
    // Each round drops the old "=" and wraps the rest: "=0 + (1)", then "=1 + (0 + (1))". After 40
    // rounds, well under the 100 levels allowed, 40 left-hand numbers wait for the innermost 1,
    // which needs a deep stack; the value is 1 + 780 = 781.
    for (int k = 0; k < 40; ++k) deep = "=" + std::to_string(k) + " + (" + deep.substr(1) + ")";
    // The order matters: the longest text comes first, and texts that fail are followed by ones
    // that parse, so leftovers of either kind would meet a later text.
    const std::string texts[] = {
        deep,
        "=@2[1].3 + @5 * 2",
        "=1 +",
        "=@3",
        "=@pos > 50 ? @4 : @9",
        "=@2[@3 - 30].1 << 2",
        "=(1",
        "=max(@7, 2) - (@size == 0)",
        "=@9",
        "=offset(last(@4[2]))",
        "=7",
    };
    // Has to outlive the loop; alone, made anew for each text, is what it is compared with.
    TLimitExpression reused;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const TLimitExpression::TParsed alone = TLimitExpression::parse(text);
        // This overload fills the given program and returns the error, if any; the other returns
        // program and error together.
        const std::optional<TLimitError> error = TLimitExpression::parse(text, reused);
        // Both must agree on failure first: alone.expression is empty for a text that fails, so
        // the outcomes are compared only after a success.
        ASSERT_EQ(error.has_value(), !alone.expression.has_value());
        if (error) EXPECT_EQ(*error, alone.error);
        else EXPECT_EQ(outcome(reused), outcome(*alone.expression));
    }
    // The last text has no references, so anything before the 7 would come from an earlier text.
    EXPECT_EQ(outcome(reused), "7");
}

}  // namespace
}  // namespace tessary
