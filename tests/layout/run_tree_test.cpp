// The run's tree against its plan: every reading shows once, under the rows
// its path names, with its offset, size and texts; a cursor's element finds
// its row and a row its element; records far past the first plan are found
// from the index's checkpoints.
#include <random>

#include <gtest/gtest.h>

#include "interp/number_text.h"
#include "layout/record_address.h"
#include "layout/run_sections.h"
#include "layout/run_tree.h"
#include "run/reading_path.h"
#include "support/fixed_pitch_metrics.h"
#include "support/index_whole.h"
#include "support/random_blocks.h"
#include "support/random_format.h"

namespace tessary {
namespace {

// The tests plan a format twice over the same bytes: once in full, as the reference, and once
// stopping after a given number of readings, with the layout indexing what remains. A tree made
// over that layout is walked depth first, and each row is compared with the full plan by reading
// number, so both sides must number readings alike. Random formats and one long repeat go through
// this walk. The last two tests look up single rows instead: one limits the work a deep lookup may
// cost, the other turns typed places into elements. Offsets are compared as text in the form made
// here.
std::string hex(std::uint64_t value) { return "0x" + uInt64ToHex(value); }

// A layout of format over file as the window makes it: a first plan of
// firstReadings, the rest indexed within a small budget of checkpoints.
struct TTreeFixture {
    // The body reads the members, not the parameters, since both parameters have been moved from
    // by then. A small firstReadings makes the layout depend on its index, while a small budget
    // leaves it fewer checkpoints to search from.
    TTreeFixture(TFormat f, std::shared_ptr<const TByteSource> source, std::size_t firstReadings,
                 std::size_t budget = 3000)
        : format(std::move(f))
        , file(std::move(source))
        , layout(budget)
    {
        // SIZE_MAX lifts the limit on readings, so this plan serves as the reference and its
        // indices are the reading numbers used throughout the tests.
        whole = planRun(*file, format.panels, format.userStructs, {}, nullptr, SIZE_MAX, format.blocks);
        sections = buildSections(whole, file, metrics, nullptr, 400);
        const TRunPlan first =
            planRun(*file, format.panels, format.userStructs, {}, nullptr, firstReadings, format.blocks);
        layout.build(first, file, file->size(), metrics, nullptr, {400, 600}, {format, {}});
        // A format with no more readings than the limit is complete after the first plan and
        // leaves nothing to index.
        if (first.cut) test::indexWhole(layout);
    }

    // The layout is declared last and so destroyed first, while the format, file and metrics
    // handed to its build still exist.
    TFormat format;
    std::shared_ptr<const TByteSource> file;
    test::TFixedPitchMetrics metrics{6};
    TRunPlan whole;
    std::vector<TSection> sections;
    TDisplayLayout layout;
};

// Walks every row, checking it against the whole plan; counts the readings shown.
class TTreeWalk {
public:
    // Keeps references to the fixture and the tree, so both must outlive the walk. One counter per
    // reading of the full plan starts at zero.
    TTreeWalk(const TTreeFixture& f, const TRunTree& tree)
        : fF(f)
        , fTree(tree)
        , fProgram(f.format.panels, f.format.blocks, f.format.userStructs)
        , fSeen(f.whole.panels.size(), 0)
    {}

    // Goes down depth first. The row number is pushed before the check and popped after the
    // subtree, so during a check fRows is the path from the root to that row, the same list rowsTo
    // must return. The root is not checked itself and adds no number.
    void visit(const TTreeNode& node)
    {
        const std::int64_t count = fTree.childCount(node);
        for (std::int64_t r = 0; r < count; ++r) {
            const auto row = static_cast<std::size_t>(r);
            const TTreeRow shown = fTree.row(node, row);
            // This reference stays in use while the recursion asks the tree for further nodes, so
            // nodes must keep their addresses.
            const TTreeNode& child = *fTree.child(node, row);
            fRows.push_back(row);
            SCOPED_TRACE(fTree.path(child));
            EXPECT_EQ(shown.hasChildren, fTree.childCount(child) > 0);
            EXPECT_EQ(fTree.hasChildren(node, row), shown.hasChildren);
            check(child, shown);
            visit(child);
            fRows.pop_back();
        }
    }

    [[nodiscard]] const std::vector<int>& seen() const { return fSeen; }

private:
    void check(const TTreeNode& node, const TTreeRow& shown)
    {
        // Panel rows that stand for no single reading carry kNone; they are left uncounted, and
        // indexing the plan with that value would be out of range.
        if (node.kind == TTreeRowKind::Panel && node.reading != TTreeNode::kNone) {
            ++fSeen[node.reading];
            const TPanelPlan& plan = fF.whole.panels[node.reading];
            EXPECT_EQ(plan.panel, node.panel);
            EXPECT_EQ(fTree.path(node), readingPlace(fProgram, plan));
            EXPECT_EQ(shown.offset, hex(plan.start));
            // A skip's size comes from skipBytes; other readings take count times element size, so
            // three elements of 4 bytes show 12.
            EXPECT_EQ(shown.size, std::to_string(plan.skip ? plan.skipBytes : plan.count * plan.elementSize));
            EXPECT_EQ(shown.type, fProgram.panel(plan.panel).dataType);
            // An empty reading has no element rows, so asking for its element 0 must lead to the
            // panel row itself. Readings with elements get the matching check in the element
            // branch.
            if (plan.count == 0) {
                EXPECT_EQ(fTree.rowsTo({node.reading, 0}), fRows);
            }
        }
        if (node.kind == TTreeRowKind::Element) {
            const TPanelPlan& plan = fF.whole.panels[node.reading];
            const TSection& section = fF.sections[node.reading];
            EXPECT_EQ(shown.offset, hex(plan.elementOffset(node.element)));
            EXPECT_EQ(shown.size, std::to_string(plan.elementSize));
            EXPECT_EQ(shown.value, section.elementTextAt(node.element));
            EXPECT_EQ(fTree.path(node), readingPlace(fProgram, plan) + "[" + std::to_string(node.element) + "]");
            EXPECT_EQ(fTree.place(node), (TElementPlace{node.reading, node.element}));
            EXPECT_EQ(fTree.rowsTo({node.reading, node.element}), fRows);
            // A struct of plain numbers shows its entries' texts as the display joins them.
            if (plan.structEntries && !plan.entryShapes && !plan.structEntries->empty()) {
                // Entries "1" and "2" join to "[ 1 | 2 ]": the bar goes before each entry but the
                // first, and the closing bracket is added in the comparison.
                std::string joined = "[ ";
                for (std::size_t e = 0; e < plan.structEntries->size(); ++e)
                    joined += (e ? " | " : "") + fTree.row(node, e).value;
                EXPECT_EQ(joined + " ]", shown.value);
            }
        }
        if (node.kind == TTreeRowKind::Entry) {
            const TPanelPlan& plan = fF.whole.panels[node.reading];
            const std::uint64_t element = plan.elementOffset(node.element);
            // The shown offset is text such as 0x1F, so the two-character prefix is dropped before
            // parsing in base 16; the size is decimal. The entry must start and end within its
            // element.
            const std::uint64_t offset = std::stoull(shown.offset.substr(2), nullptr, 16);
            EXPECT_GE(offset, element);
            EXPECT_LE(offset + std::stoull(shown.size), element + plan.elementSize);
        }
        if (node.kind == TTreeRowKind::Record || node.kind == TTreeRowKind::BlockElement) {
            // Its first element is one of its own readings'.
            if (const std::optional<TElementPlace> place = fTree.place(node)) {
                // A node whose readings hold no values may have no place and is passed over. Where
                // there is one, the reading must have elements, and its key must begin with the
                // node's prefix, which shows that it belongs under this row.
                const TPanelPlan& plan = fF.whole.panels[place->section];
                EXPECT_GT(plan.count, 0);
                EXPECT_TRUE(startsWith(fTree.search().keyAt(place->section), node.prefix));
            }
        }
    }

    const TTreeFixture& fF;
    const TRunTree& fTree;
    TFormatProgram fProgram;
    // Times each reading was shown as a panel row, indexed like the full plan.
    std::vector<int> fSeen;
    std::vector<std::size_t> fRows;
};

// The sizes must agree before the walk, because node.reading is used as an index into the full
// plan. Leftover readings must have no row and the others exactly one, so both a missing and a
// repeated row fail.
void expectWholePlanShown(const TTreeFixture& f)
{
    ASSERT_EQ(f.layout.size(), f.whole.panels.size());
    const TRunTree tree(f.layout);
    TTreeWalk walk(f, tree);
    walk.visit(*tree.root());
    for (std::size_t k = 0; k < f.whole.panels.size(); ++k)
        EXPECT_EQ(walk.seen()[k], f.whole.panels[k].leftover ? 0 : 1) << "reading " << k;
}

TEST(RunTree, RandomRecordFormatsShowEveryReadingOnceWhereItsPathSays)
{
    // Each seed starts its own generator, so a failing case can be replayed alone. The first plan
    // holds 1 to 30 readings: seed 0 gives 1, seed 29 gives 30 and seed 30 gives 1 again.
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        TFormat format;
        format.panels = test::randomRecordFormat(random);
        format.userStructs = test::kRandomStructs;
        TTreeFixture f(format, std::make_shared<TMemorySource>(test::randomBytes(random)), 1 + seed % 30);
        expectWholePlanShown(f);
    }
}

TEST(RunTree, RandomBlockFormatsShowEveryReadingOnceWhereItsPathSays)
{
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Generators here start from 1000 to 1399, apart from those of the record test. The trace
        // prints the seed before 1000 is added.
        std::mt19937 random(seed + 1000);
        TFormat format = test::randomBlockFormat(random);
        format.userStructs = test::kRandomStructs;
        TTreeFixture f(format, std::make_shared<TMemorySource>(test::randomBytes(random)), 1 + seed % 30);
        expectWholePlanShown(f);
    }
}

// Records and elements past a thousand come in ranges; stretches between
// many thinned checkpoints are found and planned again.
TEST(RunTree, ManyRecordsInRangesAcrossCheckpoints)
{
    std::vector<std::uint8_t> bytes(9000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    TFormat format;
    // A record reads one byte and skips @rec % 2 more, so two neighbouring records take three
    // bytes and 6000 come to about 9000, the length of the file.
    format.panels = {{"uInt8", "1"},        {"Repeat", "6000"}, {"uInt8", "1"},
                     {"Skip", "=@rec % 2"}, {"End", ""},        {"uInt8", "EOF"}};
    TTreeFixture f(format, std::make_shared<TMemorySource>(bytes), 50, 2000);
    // With a single checkpoint the walk would not exercise the search between checkpoints.
    ASSERT_GT(f.layout.checkpointCount(), 1u);
    expectWholePlanShown(f);
    const TRunTree tree(f.layout);
    const TTreeNode& repeat = *tree.child(*tree.root(), 1);
    EXPECT_EQ(tree.childCount(repeat), 6);  // 6000 records: six ranges
    EXPECT_EQ(tree.row(repeat).value, "6,000 records");
    // Rows count from zero, so row 5 is the sixth range and starts at 5 * 1000.
    EXPECT_EQ(tree.row(*tree.child(repeat, 5)).name, "[5000 \u2026 5999]");
}

// A tree asked for a few rows deep in a long run plans a few stretches of
// readings again, not the run.
TEST(RunTree, RowsDeepInTheRunWalkStretchesNotTheRun)
{
    constexpr std::size_t kRecords = 400'000;
    TFormat format;
    format.panels = {{"Repeat", "EOF"}, {"uInt16", "1"}, {"uInt8", "1"}, {"End", ""}};
    TTreeFixture f(format, std::make_shared<TMemorySource>(std::vector<std::uint8_t>(3 * kRecords, 1)), 100);
    ASSERT_EQ(f.layout.size(), 2 * kRecords);
    const TRunTree tree(f.layout);
    const TTreeNode& repeat = *tree.child(*tree.root(), 0);
    for (const std::int64_t record : {std::int64_t{399'999}, std::int64_t{123'456}, std::int64_t{7}}) {
        // Each record has two readings, 2r and 2r + 1, and the second is the uInt8. Record 123,456
        // therefore asks for reading 246,913.
        const std::vector<std::size_t> rows = tree.rowsTo({static_cast<std::size_t>(2 * record + 1), 0});
        const TTreeNode* node = tree.root();
        // Following the row numbers down through child must arrive at the element that rowsTo was
        // asked for, which checks the two directions against each other.
        for (const std::size_t row : rows) node = tree.child(*node, row);
        ASSERT_EQ(node->kind, TTreeRowKind::Element);
        EXPECT_EQ(tree.path(*node), "panel 3, record " + std::to_string(record) + "[0]");
        // Records are 3 bytes long and the uInt8 follows a uInt16, so record 7 has it at 3 * 7 + 2
        // = 23.
        EXPECT_EQ(tree.row(*node).offset, hex(3 * static_cast<std::uint64_t>(record) + 2));
        EXPECT_EQ(rows.size(), 5u);  // panel 1, a range, the record, panel 3, its element
    }
    EXPECT_EQ(tree.row(repeat).value, "400,000 records");
    // The limit is measured in checkpoint strides because a lookup replans from a checkpoint; it
    // covers the three lookups together.
    EXPECT_LE(tree.search().readingsWalked(), 8 * f.layout.checkpointStride() + 200);
    // The three paths share the row of panel 1 and differ below it, which makes 13 rows under the
    // root; the limit leaves room beyond that but rules out making a node for each of the 400
    // ranges.
    EXPECT_LT(tree.nodesMade(), 40u);
}

// Accepted cases leave error empty, and it is not looked at for them.
struct TGoCase {
    const char* text;
    std::size_t reading;  // of the place found; SIZE_MAX: refused
    const char* error;    // a part of the message
};

TEST(RunTree, GoToRecordFindsRecordsAndBlockElementsAndNamesWhatIsMissing)
{
    // uInt8 head 2; two records of [uInt8 1, Chunk 2 elements of (uInt8 count, uInt8 x count)]; uInt8 EOF.
    std::vector<std::uint8_t> bytes = {2, 9, 1, 5, 2, 6, 7, 8, 0, 0, 3, 1, 2, 3, 4, 5};
    TFormat format;
    // Record 0 reads 9, then chunks {1: 5} and {2: 6, 7}. Record 1 reads 8, then two chunks whose
    // count is 0, so only their panel 1 has a value. The last panel takes the remaining six bytes
    // from offset 10.
    format.panels = {{"uInt8", "1"}, {"Repeat", "=@1"}, {"uInt8", "1"}, {"Chunk", "2"}, {"End", ""}, {"uInt8", "EOF"}};
    format.blocks = {{"Chunk", {{"uInt8", "1"}, {"uInt8", "=@1"}}}};
    TTreeFixture f(format, std::make_shared<TMemorySource>(bytes), 1000);
    const TFormatProgram program(format.panels, format.blocks, {});
    const TRunTree tree(f.layout);
    // Finds the expected reading by its place text, passing over empty readings because a goal
    // must point at an element. The text must match exactly: SIZE_MAX for no match is also the
    // mark of a case that should be refused.
    const auto readingNamed = [&](const std::string& place) {
        for (std::size_t k = 0; k < f.whole.panels.size(); ++k)
            if (readingPlace(program, f.whole.panels[k]) == place && f.whole.panels[k].count > 0) return k;
        return SIZE_MAX;
    };
    // A bare number names a record of the repeat, and a place that stops at a record or block
    // element means its first value. Both arrow forms and different letter case are accepted.
    // Records count from zero, so 2 is already past the two that exist.
    const TGoCase cases[] = {
        {"1", readingNamed("panel 3, record 1"), ""},
        {"0", readingNamed("panel 3, record 0"), ""},
        {"panel 3, record 1", readingNamed("panel 3, record 1"), ""},
        {"panel 2 \u203A record 1", readingNamed("panel 3, record 1"), ""},
        {"panel 2 > record 0", readingNamed("panel 3, record 0"), ""},
        {"panel 4, record 1 \u203A Chunk 1", readingNamed("panel 4, record 1 \u203A Chunk 1 \u203A panel 1"), ""},
        {"PANEL 4, Record 0 \u203A Chunk 1 \u203A panel 2",
         readingNamed("panel 4, record 0 \u203A Chunk 1 \u203A panel 2"), ""},
        {"panel 6", readingNamed("panel 6"), ""},
        {"2", SIZE_MAX, "There is no record 2 of panel 2: panel 2 has 2 records."},
        {"panel 3, record 5", SIZE_MAX, "record 5"},
        {"panel 4, record 0 \u203A Chunk 2", SIZE_MAX, "There is no Chunk 2 of panel 4"},
        {"panel 9", SIZE_MAX, "There is no panel 9"},
        {"panel 1, record 0", SIZE_MAX, "panel 1 is read in no record"},
        {"panel 4, record 0 \u203A Box 1", SIZE_MAX, "Not a step"},
        {"record", SIZE_MAX, "Not a step"},
        {"", SIZE_MAX, "Type a record number"},
    };
    for (const TGoCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TRecordGoal goal = findRecord(tree, c.text, false);
        if (c.reading == SIZE_MAX) {
            EXPECT_FALSE(goal.place);
            EXPECT_NE(goal.error.find(c.error), std::string::npos) << goal.error;
        } else {
            // Stops here when no place was found, as the next line dereferences it.
            ASSERT_TRUE(goal.place) << goal.error;
            EXPECT_EQ(*goal.place, (TElementPlace{c.reading, 0}));
        }
    }
}

}  // namespace
}  // namespace tessary
