/*
 * Checks how a panel format is laid over a file's bytes, how type names resolve to primitives or
 * user structs, and how far a display can scroll. Tests on TRunFixture plan a run over bytes in
 * memory and check each panel's start, its count and limitNotReached; where the shown values
 * matter, they build sections from that plan, paint one line and compare the recorded texts. The
 * tests of very large sizes call planRun directly, on a source that has only a size or on a sparse
 * file. The scroll test is plain arithmetic on heights and uses no file.
 */
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "interp/file_source.h"
#include "interp/type_names.h"
#include "layout/display_scroll.h"
#include "layout/run_sections.h"
#include "run/resolve_type.h"
#include "run/run_plan.h"
#include "support/interp_support.h"
#include "support/recording_painter.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

// A file in memory, and sections built over it at 358 px that paint into a
// recorder.
struct TRunFixture {
    explicit TRunFixture(std::vector<std::uint8_t> bytes)
        : file(std::make_shared<TMemorySource>(std::move(bytes)))
    {}
    TRunPlan plan(std::span<const TPanelFormat> format, const TUserStructs& structs = {},
                  TDisplayFormat displayFormat = dfBase10, TByteOrder byteOrder = TByteOrder::Little) const
    {
        return planRun(*file, format, structs, {displayFormat, ".", byteOrder});
    }
    // Sections draw through a pointer to this fixture's painter, so they may be drawn only while
    // the fixture is alive.
    std::vector<TSection> sections(const TRunPlan& plan) { return buildSections(plan, file, metrics, &painter, 358); }
    // The texts of a section's first line, in painting order.
    std::vector<std::string> firstLine(const TSection& section)
    {
        // The recorder keeps adding calls, so it is emptied first; otherwise texts of an earlier
        // draw would be returned with this line's.
        painter.calls.clear();
        section.draw(0, 0, 1);
        std::vector<std::string> texts;
        for (const test::TTextCall& call : painter.calls) texts.push_back(call.text);
        return texts;
    }
    test::TFixedPitchMetrics metrics{7};
    test::TRecordingPainter painter;
    std::shared_ptr<TMemorySource> file;
};

TEST(Run, DefaultFormatOnTenBytes)
{
    TRunFixture fixture(test::bytesFromHex("01000000 0A0B0C0D0E0F"));
    const TRunPlan plan = fixture.plan(kDefaultFormat);
    // The size is asserted, not just expected, because the lines below index the panels. The first
    // panel takes one four-byte element at 0, the second the remaining 10 - 4 = 6 bytes one by
    // one.
    ASSERT_EQ(plan.panels.size(), 2u);
    EXPECT_FALSE(plan.limitNotReached);
    EXPECT_EQ(plan.panels[0].start, 0u);
    EXPECT_EQ(plan.panels[0].count, 1);
    EXPECT_EQ(plan.panels[1].start, 4u);
    EXPECT_EQ(plan.panels[1].count, 6);

    const auto sections = fixture.sections(plan);
    ASSERT_EQ(sections.size(), 2u);
    const auto texts = fixture.firstLine(sections[1]);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts.front(), "10");
    EXPECT_EQ(texts.back(), "15");
}

TEST(Run, DefaultFormatOnTwoBytesReadsAShortElementAndNothingMore)
{
    TRunFixture fixture(test::bytesFromHex("3412"));
    const TRunPlan plan = fixture.plan(kDefaultFormat);
    ASSERT_EQ(plan.panels.size(), 2u);
    EXPECT_FALSE(plan.limitNotReached);
    EXPECT_EQ(plan.panels[0].count, 1);
    // The next start is the file's end, 2, and not 0 + 4: a short element moves the offset only by
    // the bytes that exist.
    EXPECT_EQ(plan.panels[1].start, 2u);
    EXPECT_EQ(plan.panels[1].count, 0);

    const auto sections = fixture.sections(plan);
    // The file ends inside it: counted, but no value.
    EXPECT_EQ(fixture.firstLine(sections[0]), std::vector<std::string>{"??"});
    // An empty section still has the height of one line, 15 + 5 px, although it has no line to
    // draw.
    EXPECT_EQ(sections[1].Height(), 20);
    EXPECT_EQ(sections[1].LinesCount(), 0);
}

TEST(Run, AnUnreachedLimitEndsTheRunAfterItsPanel)
{
    TRunFixture fixture({1, 2, 3});
    // Only 3 of the 5 wanted bytes exist, so the first panel stays in the plan with count 3 and
    // the two panels after it are left out, even the EOF one that could not fall short.
    const TPanelFormat format[] = {{"uInt8", "5"}, {"uInt8", "EOF"}, {"Int32", "1"}};
    const TRunPlan plan = fixture.plan(format);
    EXPECT_TRUE(plan.limitNotReached);
    ASSERT_EQ(plan.panels.size(), 1u);
    EXPECT_EQ(plan.panels[0].count, 3);
}

TEST(Run, LimitsAfterTheEndOfTheFile)
{
    TRunFixture fixture({1, 2, 3});
    // At the end of the file, the limits "0", "abc" and "-3" all give an empty panel and no
    // shortfall, so planning goes on to the last panel. EOF is satisfied by zero elements too.
    const TPanelFormat zero[] = {{"uInt8", "EOF"}, {"Int8", "0"}, {"Int8", "abc"}, {"Int8", "-3"}, {"uInt8", "EOF"}};
    const TRunPlan afterZero = fixture.plan(zero);
    EXPECT_FALSE(afterZero.limitNotReached);
    ASSERT_EQ(afterZero.panels.size(), 5u);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(afterZero.panels[i].count, 0) << i;

    // A limit of 1 at the end of the file does fall short: its panel is kept with count 0, and the
    // EOF panel after it is dropped.
    const TPanelFormat one[] = {{"uInt8", "EOF"}, {"Int8", "1"}, {"Int8", "EOF"}};
    const TRunPlan afterOne = fixture.plan(one);
    EXPECT_TRUE(afterOne.limitNotReached);
    ASSERT_EQ(afterOne.panels.size(), 2u);
    EXPECT_EQ(afterOne.panels[1].count, 0);

    // The largest limit reads everything and then reports the shortfall.
    const TPanelFormat largest[] = {{"uInt8", "2147483647"}};
    const TRunPlan all = fixture.plan(largest);
    EXPECT_TRUE(all.limitNotReached);
    EXPECT_EQ(all.panels[0].count, 3);
}

TEST(Run, AShortLastElementThatReachesTheLimitRaisesNoMessage)
{
    TRunFixture fixture({1, 2, 3, 4, 5, 6});
    // Six bytes hold one whole Int32 and two bytes of a second. The short one counts towards the
    // limit of 2, so this panel is complete.
    const TPanelFormat reached[] = {{"Int32", "2"}, {"uInt8", "1"}};
    const TRunPlan plan = fixture.plan(reached);
    ASSERT_EQ(plan.panels.size(), 2u);
    EXPECT_EQ(plan.panels[0].count, 2);
    EXPECT_TRUE(plan.limitNotReached);  // the second panel starts at the end
    const TPanelFormat exact[] = {{"Int32", "2"}};
    EXPECT_FALSE(fixture.plan(exact).limitNotReached);
}

TEST(TypeNames, PrimitivesFirstThenStructsInCatalogOrder)
{
    // The entries differ in type, and the cases compare addresses, so a match on the wrong
    // duplicate shows up: "HEADER" must give structs[1], not the exact spelling at structs[2]. The
    // struct with an empty name can be found like the others.
    const TUserStructs structs = {
        {"Int8", {tiUInt32}}, {"Header", {tiInt8}}, {"HEADER", {tiInt64}}, {"", {tiDouble}}, {"h\xC3\xA9", {tiUInt8}}};
    struct TCase {
        const char* name;
        const TInterpreter* interpreter;
        const TDb* userStruct;
    };
    const TCase cases[] = {
        {"Int32", &typeInterpreters[tiInt32], nullptr},
        {"int32", &typeInterpreters[tiInt32], nullptr},
        {"INT32", &typeInterpreters[tiInt32], nullptr},
        {"extended", &typeInterpreters[tiExtended], nullptr},
        {"int16", &typeInterpreters[tiInt16], nullptr},
        {"UINT16", &typeInterpreters[tiUInt16], nullptr},
        {"uInt16", &typeInterpreters[tiUInt16], nullptr},
        {"Int32 ", &unknownInterpreter, nullptr},
        {" Int32", &unknownInterpreter, nullptr},
        {"Int8", &typeInterpreters[tiInt8], nullptr},  // never the struct named Int8
        {"header", &structInterpreter, &structs[1]},
        {"HEADER", &structInterpreter, &structs[1]},
        {"", &structInterpreter, &structs[3]},
        {"H\xC3\xA9", &structInterpreter, &structs[4]},  // only a to z change case
        {"H\xC3\x89", &unknownInterpreter, nullptr},
        {"nothing", &unknownInterpreter, nullptr},
    };
    const TTypeResolver resolver(structs);
    for (const TCase& c : cases) {
        const TResolvedType type = resolver.resolve(c.name);
        EXPECT_EQ(type.interpreter, c.interpreter) << '"' << c.name << '"';
        EXPECT_EQ(type.userStruct, c.userStruct) << '"' << c.name << '"';
    }
}

// Many structs, names differing in letter case among them, against the
// literal rule: upper-case a to z, compare in catalog order, first match wins.
TEST(TypeNames, TheResolverFollowsTheCatalogScan)
{
    // The result points into the catalog passed in, so the comparison below tells apart two
    // structs with equal names and equal entries.
    const auto scan = [](std::string_view name, const TUserStructs& structs) -> const TDb* {
        for (const TDb& userStruct : structs)
            if (asciiUpper(userStruct.Key) == asciiUpper(name)) return &userStruct;
        return nullptr;
    };
    std::mt19937 random(60000);
    // Up to three characters from a handful of letters make duplicates and hits frequent. The two
    // bytes above 0x7F check that case folding leaves them alone. The fixed seed repeats the same
    // names in each run with the same library.
    static constexpr char kLetters[] = {'a', 'A', 'b', 'B', '\xC3', '\xA9', '_'};
    const auto randomName = [&] {
        std::string name(random() % 4, ' ');
        for (char& c : name) c = kLetters[random() % std::size(kLetters)];
        return name;
    };
    for (int round = 0; round < 50; ++round) {
        TUserStructs structs(random() % 40);
        for (TDb& userStruct : structs) userStruct = {randomName(), {static_cast<TTypeIndex>(random() % kTypeCount)}};
        // Built only after the catalog is filled, because resolved types point at its elements.
        const TTypeResolver resolver(structs);
        for (int lookup = 0; lookup < 100; ++lookup) {
            const std::string name = randomName();
            const TResolvedType type = resolver.resolve(name);
            const TDb* expected = scan(name, structs);
            EXPECT_EQ(type.userStruct, expected) << '"' << name << '"';
            // Two outcomes are enough as long as no primitive's name can be spelled with these
            // letters.
            EXPECT_EQ(type.interpreter, expected ? &structInterpreter : &unknownInterpreter) << '"' << name << '"';
        }
    }
}

// A run plans each panel from the first struct of its name, however the
// catalog spells the later ones.
TEST(Run, APanelReadsTheFirstStructOfItsName)
{
    TRunFixture fixture(std::vector<std::uint8_t>(64, 1));
    // Sizes give a wrong choice away: the first "rec" takes 2 bytes, while the later spellings
    // take 8, 1 or none. Three panels of 2 bytes start at 0, 2 and 4, "other" at 6, and the
    // unknown "Rec " with its trailing space at 7.
    const TUserStructs structs = {
        {"Other", {tiInt8}}, {"rec", {tiUInt16}}, {"REC", {tiDouble}}, {"Rec", {tiUInt8}}, {"ReC", {}}};
    const TPanelFormat format[] = {{"REC", "1"}, {"rec", "1"}, {"rEc", "1"}, {"other", "1"}, {"Rec ", "1"}};
    const TRunPlan plan = fixture.plan(format, structs);
    ASSERT_EQ(plan.panels.size(), 5u);
    for (std::size_t k = 0; k < 3; ++k) {
        // Must stop the test on null, since the next line dereferences the pointer.
        ASSERT_NE(plan.panels[k].structEntries, nullptr) << k;
        EXPECT_EQ(*plan.panels[k].structEntries, structs[1].Value) << k;
        EXPECT_EQ(plan.panels[k].elementSize, 2u) << k;
    }
    EXPECT_EQ(plan.panels[3].interpreter, &structInterpreter);
    EXPECT_EQ(plan.panels[3].elementSize, 1u);
    EXPECT_EQ(plan.panels[4].interpreter, &unknownInterpreter);
    const std::uint64_t starts[] = {0, 2, 4, 6, 7};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(plan.panels[k].start, starts[k]) << k;
}

TEST(Run, StructEntriesAreCopiedWhenTheRunReadsThem)
{
    TRunFixture fixture(test::bytesFromHex("FF01000000"));
    TUserStructs structs = {{"Pair", {tiInt8, tiUInt32}}};
    const TPanelFormat format[] = {{"pAIR", "EOF"}};
    const TRunPlan plan = fixture.plan(format, structs, dfHex);
    ASSERT_EQ(plan.panels.size(), 1u);
    EXPECT_EQ(plan.panels[0].elementSize, 5u);
    EXPECT_EQ(plan.panels[0].count, 1);

    const auto sections = fixture.sections(plan);
    // Both the entries and the catalog itself go before anything is painted. FF must still read as
    // Int8 -1 and 01000000 as UInt32 1, so neither the plan nor its sections may refer back to
    // structs.
    structs[0].Value = {tiUInt8};  // an edit after the run
    structs.clear();
    EXPECT_EQ(fixture.firstLine(sections[0]), std::vector<std::string>{"[ -01 | 00000001 ]"});
}

// The run's byte order reaches every panel and struct entry; it changes no
// count and no offset.
TEST(Run, EveryPanelReadsInTheRunsByteOrder)
{
    TRunFixture fixture(test::bytesFromHex("0102 00000003 FF 0004 0005"));
    const TUserStructs structs = {{"Pair", {tiUInt16, tiInt16}}};
    const TPanelFormat format[] = {{"uInt16", "1"}, {"Int32", "1"}, {"Int8", "1"}, {"pair", "EOF"}};
    const struct {
        TByteOrder order;
        std::vector<std::vector<std::string>> texts;
    } cases[] = {
        {TByteOrder::Little, {{"513"}, {"50331648"}, {"-1"}, {"[ 1024 | 1280 ]"}}},
        {TByteOrder::Big, {{"258"}, {"3"}, {"-1"}, {"[ 4 | 5 ]"}}},
    };
    for (const auto& c : cases) {
        const TRunPlan plan = fixture.plan(format, structs, dfBase10, c.order);
        ASSERT_EQ(plan.panels.size(), 4u);
        EXPECT_FALSE(plan.limitNotReached);
        const std::uint64_t starts[] = {0, 2, 6, 7};
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(plan.panels[k].byteOrder, c.order);
            EXPECT_EQ(plan.panels[k].context().byteOrder, c.order);
            EXPECT_EQ(plan.panels[k].start, starts[k]);
            EXPECT_EQ(plan.panels[k].count, 1);
        }
        const auto sections = fixture.sections(plan);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(fixture.firstLine(sections[k]), c.texts[k]) << k;
    }
}

TEST(Run, CountsAreSixtyFourBit)
{
    // 10 GiB as uInt8, and a terabyte as Extended with a short last element.
    const TPanelFormat bytes[] = {{"uInt8", "EOF"}};
    const TRunPlan tenGiB = planRun(test::sizeOnly(10ull << 30), bytes, {}, {});
    EXPECT_EQ(tenGiB.panels[0].count, 10737418240);
    const TPanelFormat extended[] = {{"Extended", "EOF"}, {"uInt8", "1"}};
    const TRunPlan terabyte = planRun(test::sizeOnly(1ull << 40), extended, {}, {});
    // Rounds up: 2^40 leaves a remainder of 6 when divided by 10, so a last element of 6 bytes is
    // counted as well. The uInt8 panel then starts at the end and misses its limit of 1.
    EXPECT_EQ(terabyte.panels[0].count, static_cast<std::int64_t>(((1ull << 40) + 9) / 10));
    EXPECT_TRUE(terabyte.limitNotReached);
}

TEST(Run, ASparseTenGibFileShowsItsLastByte)
{
    test::TTempFile file;
    constexpr std::uint64_t kSize = 10ull << 30;
    // Growing the file this way leaves a hole that reads as zeros, so only the final byte, 0xFE,
    // can show as 254.
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(kSize)), 0);
    ASSERT_EQ(::pwrite(file.fd(), "\xFE", 1, static_cast<off_t>(kSize - 1)), 1);
    const auto source = TFileSource::open(file.path());
    ASSERT_NE(source, nullptr);

    const TPanelFormat format[] = {{"uInt8", "EOF"}};
    const TRunPlan plan = planRun(*source, format, {}, {});
    test::TFixedPitchMetrics metrics(7);  // "255": 21 px + 5 = 26 per element
    test::TRecordingPainter painter;
    const auto sections = buildSections(plan, source, metrics, &painter, 358);
    ASSERT_EQ(sections[0].elementCount(), 10737418240);
    // Line numbers count from 0. Painting just the last line puts the file's last element last in
    // the recorder.
    const std::int64_t last = sections[0].LinesCount() - 1;
    sections[0].draw(last, 0, 1);
    ASSERT_FALSE(painter.calls.empty());
    EXPECT_EQ(painter.calls.back().text, "254");
}

struct TScrollCase {
    std::int64_t total;
    std::int32_t displayHeight;
    std::int32_t lines;
    std::int64_t n;
    bool enabled;
};

TEST(DisplayScroll, RangeFollowsHeights)
{
    // Lines are 15 px high, and the expected values fit n = total / 15 - lines + 1 in whole
    // numbers: 625 / 15 = 41 and 41 - 26 + 1 = 16. Scrolling is enabled only when n is above zero.
    // The last case needs 64 bits for n.
    const TScrollCase cases[] = {
        {20 + 605, 391, 26, 16, true},    // 1 and 40 lines
        {20, 391, 26, -24, false},        // everything visible
        {15 * 26 + 5, 391, 26, 1, true},  // 26 lines fill the view; the range still has one step
        {0, 391, 26, -25, false},
        {1000, 14, 0, 67, true},  // a display under one line high
        {(1ll << 40) * 15 + 5, 391, 26, (1ll << 40) - 25, true},
    };
    for (const TScrollCase& c : cases) {
        const TDisplayScroll scroll = displayScroll(c.total, c.displayHeight);
        EXPECT_EQ(scroll.DisplayLinesCount, c.lines) << c.total;
        EXPECT_EQ(scroll.n, c.n) << c.total;
        EXPECT_EQ(scroll.enabled(), c.enabled) << c.total;
    }
}

}  // namespace
}  // namespace tessary
