/*
 * Shows a run's flat, ordered list of laid-out readings as a tree of panels, records, block
 * elements, ranges, elements and struct entries. The tree is not built ahead: each reading has a
 * key of steps, and the counts and extents of groups come from lower bounds over those keys.
 * describe() works out the node at a row, child() keeps it in fNodes, and row(), path() and
 * place() turn a node into texts or a place to go to. Nodes point to their parents and serve by
 * address as map keys, so a held node must stay where it is until indexGrew() drops it.
 */
#include "layout/run_tree.h"

#include <algorithm>
#include <cstdio>

#include "interp/interp_texts.h"
#include "interp/interpreters.h"
#include "interp/missing_bytes.h"
#include "interp/number_text.h"
#include "interp/read_cursor.h"
#include "interp/shaped_struct.h"
#include "interp/struct_entry.h"
#include "run/format_file.h"
#include "run/limit_texts.h"

namespace tessary {

namespace {

std::string hexText(std::uint64_t value) { return "0x" + uInt64ToHex(value); }

TTreeKey extended(std::span<const TTreeStep> prefix, TTreeStep step)
{
    TTreeKey key(prefix.begin(), prefix.end());
    key.push_back(step);
    return key;
}

// The bytes from the first reading's start to the last one's end; nothing
// when the readings go back (an At took them elsewhere).
void setExtent(TTreeRow& row, const TTreeReading& first, const TTreeReading& last)
{
    row.offset = hexText(first.start);
    // A first reading at 0x10 and a last one ending at 0x30 give "32", whatever gaps lie between
    // them included.
    if (last.end >= first.start) row.size = std::to_string(last.end - first.start);
}

// The text of entry `entry` of the element at offset, as the display writes it.
std::string entryValue(const TPanelPlan& plan, const std::shared_ptr<const TByteSource>& file, std::uint64_t offset,
                       std::size_t entry)
{
    const TInterpContext context = plan.context();
    std::string text;
    if (plan.entryShapes) {
        // A shaped entry is read from the element's start, so the whole element must be there, not
        // just the entry.
        if (!bytesDelivered(*file, offset, plan.elementSize)) return std::string(interp_texts::kMissing);
        TReadCursor cursor(file, offset);
        shapedEntryReadText(cursor, context, entry, text);
        return text;
    }
    const std::vector<TTypeIndex>& types = *plan.structEntries;
    std::uint64_t at = offset;
    // Plain entries lie one after another: after sizes 4 and 2, entry 2 of an element at 100
    // starts at 106.
    for (std::size_t i = 0; i < entry; ++i) at += typeSizes[types[i]];
    const TInterpreter& interpreter = typeInterpreters[types[entry]];
    // Here the entry's own bytes are enough, so the first entries of an element cut off by the
    // file's end still show.
    if (!bytesDelivered(*file, at, typeSizes[types[entry]])) return std::string(interp_texts::kMissing);
    TReadCursor cursor(file, at);
    interpreter.readText(cursor, context, text);
    return text;
}

}  // namespace

// Format and settings are copies, which samePlan() later compares with what the layout then has.
// fProgram is built from fFormat, so fFormat must be declared before it in the class.
TRunTree::TRunTree(const TDisplayLayout& layout)
    : fLayout(layout)
    , fFormat(layout.runSource() ? layout.runSource()->format : TFormat{})
    , fSettings(layout.runSource() ? layout.runSource()->settings : TRunSettings{})
    , fFileSize(layout.planSource() ? layout.planSource()->size() : 0)
    , fProgram(fFormat.panels, fFormat.blocks, fFormat.userStructs)
    , fSearch(layout)
    , fRoot(std::make_unique<TTreeNode>())
{
    fRoot->stack = stackPanels(0, fProgram.count(TFormatProgram::kMain));
}

// The panels from first up to end that get a row at this level. What a Repeat encloses is left
// out, as it goes to the stack of each record: with a Repeat at 2 and its End at 5, the range 0 to
// 8 gives 0, 1, 2, 6 and 7.
std::vector<std::size_t> TRunTree::stackPanels(std::size_t first, std::size_t end) const
{
    const TFormatBlocks& structure = fProgram.structure();
    std::vector<std::size_t> panels;
    for (std::size_t q = first; q < end; ++q) {
        const TPanelKind kind = structure.kinds[q];
        // An End belongs to its Repeat's row; one without a Repeat stops the run there.
        if (kind == TPanelKind::End && structure.partner[q] != TFormatBlocks::kNone) continue;
        panels.push_back(q);
        // Goes to the End; the loop's own step then passes it.
        if (kind == TPanelKind::Repeat && structure.partner[q] != TFormatBlocks::kNone && structure.partner[q] < end)
            q = structure.partner[q];
    }
    return panels;
}

// The Repeats that enclose panel within its own level, outermost first because they are met in
// panel order. With Repeats at 1 (End at 9) and 3 (End at 6), panel 5 gives 1 and 3, panel 7 just
// 1. A Repeat does not enclose itself or its End.
std::vector<std::size_t> TRunTree::repeatsAround(std::size_t panel) const
{
    const TFormatBlocks& structure = fProgram.structure();
    const std::size_t level = fProgram.levelOf(panel);
    std::vector<std::size_t> repeats;
    for (std::size_t q = fProgram.first(level); q < panel; ++q)
        if (structure.kinds[q] == TPanelKind::Repeat && structure.partner[q] != TFormatBlocks::kNone &&
            structure.partner[q] > panel)
            repeats.push_back(q);
    return repeats;
}

// Tells where a panel's items come from: for a Repeat or Block they are steps in the keys below
// node.prefix, for other panels the elements of the one reading in node.reading.
bool TRunTree::isGroupPanel(std::size_t panel) const
{
    const TPanelKind kind = fProgram.structure().kinds[panel];
    return kind == TPanelKind::Repeat || kind == TPanelKind::Block;
}

std::int64_t TRunTree::spanFor(std::int64_t items)
{
    // The smallest power of kGroup that fits the items into at most kGroup rows. Were kGroup 100,
    // 100 items would give 1, 101 items 100, and 10,001 items 10,000. No items give 1, so the
    // result can be divided by.
    std::int64_t span = 1;
    while ((items + span - 1) / span > kGroup) span *= kGroup;
    return span;
}

// Counts without visiting the items: the last key before the panel's after-all step carries the
// highest index read so far. If that index is 6, there are 7 items, numbered from 0.
std::int64_t TRunTree::itemCount(std::span<const TTreeStep> prefix, std::size_t panel) const
{
    const std::size_t after = fSearch.lowerBound(extended(prefix, {panel, TTreeStep::kAfterAll}));
    // Nothing sorts before the bound, and after - 1 would wrap around.
    if (after == 0) return 0;
    const std::span<const TTreeStep> last = fSearch.keyAt(after - 1);
    // The key before the bound may belong to an earlier panel or another record. One that ends at
    // this level is a reading of its own, not something inside an item.
    if (!startsWith(last, prefix) || last.size() <= prefix.size() + 1) return 0;
    const TTreeStep step = last[prefix.size()];
    return step.panel == panel && step.index >= 0 ? step.index + 1 : 0;
}

// The panel's own reading directly under prefix, or nothing when the panel was not read there.
std::optional<std::size_t> TRunTree::readingOf(std::span<const TTreeStep> prefix, std::size_t panel) const
{
    const TTreeKey key = extended(prefix, {panel, TTreeStep::kReading});
    const std::size_t k = fSearch.lowerBound(key);
    if (k >= fLayout.size() || fSearch.readingAt(k).leftover) return std::nullopt;
    const std::span<const TTreeStep> found = fSearch.keyAt(k);
    // A lower bound lands on the next key when the wanted one is missing, so the whole key, length
    // included, has to match.
    if (!std::equal(found.begin(), found.end(), key.begin(), key.end())) return std::nullopt;
    return k;
}

// The readings below prefix as a half-open range; first equals end when there are none.
std::pair<std::size_t, std::size_t> TRunTree::readingsUnder(std::span<const TTreeStep> prefix) const
{
    const std::size_t first = fSearch.lowerBound(prefix);
    // Needed before the steps below, which take the prefix's last step.
    if (prefix.empty()) return {first, fLayout.size()};
    if (first >= fLayout.size() || !startsWith(fSearch.keyAt(first), prefix)) return {first, first};
    TTreeKey next(prefix.begin(), prefix.end());
    if (next.back().index == TTreeStep::kReading) return {first, first + 1};
    // The range ends where the next item would begin: for a prefix ending in panel 2, index 7,
    // that is the lower bound of panel 2, index 8.
    ++next.back().index;
    return {first, fSearch.lowerBound(next)};
}

std::int64_t TRunTree::groupSize(const TTreeNode& node) const
{
    if (isGroupPanel(node.panel)) return itemCount(node.prefix, node.panel);
    // A panel that was not read has no elements, and its row then has nothing to open.
    return laidOut(node.reading) ? fSearch.readingAt(node.reading).count : 0;
}

// The node of one item of a group. Records and block elements get a longer prefix and a stack of
// panels of their own; an element keeps the prefix and reading of its group and differs by its
// index.
TTreeNode TRunTree::item(const TTreeNode& group, std::int64_t index) const
{
    TTreeNode node;
    node.panel = group.panel;
    node.index = index;
    const TFormatBlocks& structure = fProgram.structure();
    switch (structure.kinds[group.panel]) {
    case TPanelKind::Repeat:
        node.kind = TTreeRowKind::Record;
        node.prefix = extended(group.prefix, {group.panel, index});
        if (structure.partner[group.panel] != TFormatBlocks::kNone)
            node.stack = stackPanels(group.panel + 1, structure.partner[group.panel]);
        break;
    case TPanelKind::Block: {
        node.kind = TTreeRowKind::BlockElement;
        node.prefix = extended(group.prefix, {group.panel, index});
        const std::size_t block = fProgram.blockRead(group.panel);
        // Stacks hold panel numbers of the whole program, so a block's run from its first panel
        // on, not from 0.
        node.stack = stackPanels(fProgram.first(block), fProgram.first(block) + fProgram.count(block));
        break;
    }
    default:
        node.kind = TTreeRowKind::Element;
        node.prefix = group.prefix;
        node.reading = group.reading;
        node.element = index;
        break;
    }
    return node;
}

TTreeNode TRunTree::describe(const TTreeNode& node, std::size_t row) const
{
    TTreeNode made;
    const auto r = static_cast<std::int64_t>(row);
    switch (node.kind) {
    case TTreeRowKind::Root:
    case TTreeRowKind::Record:
    case TTreeRowKind::BlockElement:
        made.kind = TTreeRowKind::Panel;
        // The row is not checked here: it must be below childCount(node).
        made.panel = node.stack[row];
        made.prefix = node.prefix;
        // A panel that was not read keeps its row, with kNone as its reading.
        if (!isGroupPanel(made.panel)) made.reading = readingOf(node.prefix, made.panel).value_or(TTreeNode::kNone);
        break;
    case TTreeRowKind::Panel:
    case TTreeRowKind::Range: {
        const bool range = node.kind == TTreeRowKind::Range;
        const std::int64_t begin = range ? node.begin : 0;
        const std::int64_t end = range ? node.end : groupSize(node);
        // A panel derives the span from its item count, while a range carries the one it was made
        // with, so the levels below it stay evenly divided.
        const std::int64_t span = range ? node.span : spanFor(end);
        if (span == 1) made = item(node, begin + r);
        else {
            made.kind = TTreeRowKind::Range;
            made.panel = node.panel;
            made.prefix = node.prefix;
            made.reading = node.reading;
            // Were kGroup 100, 25,000 items would have span 10,000 and three ranges, the last from
            // 20,000 to 25,000. That one gets span 100 and so holds 50 ranges of 100, whose span
            // of 1 makes their rows the items themselves.
            made.begin = begin + r * span;
            made.end = std::min(end, made.begin + span);
            made.span = span / kGroup;
        }
        break;
    }
    case TTreeRowKind::Element:
        made.kind = TTreeRowKind::Entry;
        made.panel = node.panel;
        made.prefix = node.prefix;
        made.reading = node.reading;
        made.element = node.element;
        made.index = r;
        break;
    case TTreeRowKind::Entry: break;
    }
    // Points at the caller's node, which must outlive the one made here.
    made.parent = &node;
    made.row = row;
    return made;
}

std::int64_t TRunTree::childCount(const TTreeNode& node) const
{
    switch (node.kind) {
    case TTreeRowKind::Root:
    case TTreeRowKind::Record:
    case TTreeRowKind::BlockElement: return static_cast<std::int64_t>(node.stack.size());
    case TTreeRowKind::Panel: {
        // Asked again and again of a row shown open; counted again once the index grows.
        const auto counted = fCounted.find(&node);
        const std::int64_t items = counted != fCounted.end() ? counted->second : groupSize(node);
        // Kept by address, and indexGrew() reads the node behind it again: a node asked about here
        // must be the root or one held by child().
        if (counted == fCounted.end()) fCounted.emplace(&node, items);
        const std::int64_t span = spanFor(items);
        // Rounded up, so 250 items in spans of 100 take three rows.
        return (items + span - 1) / span;
    }
    case TTreeRowKind::Range: return (node.end - node.begin + node.span - 1) / node.span;
    case TTreeRowKind::Element: {
        if (!laidOut(node.reading)) return 0;
        const TPanelPlan& plan = readingPlan(node.reading);
        return plan.structEntries ? static_cast<std::int64_t>(plan.structEntries->size()) : 0;
    }
    case TTreeRowKind::Entry: return 0;
    }
    return 0;
}

// Makes the node on first request and hands out the same one afterwards. Each is allocated on its
// own, so its address holds while fNodes grows, which the parent pointers and the map keys rely
// on.
const TTreeNode* TRunTree::child(const TTreeNode& node, std::size_t row) const
{
    std::unique_ptr<TTreeNode>& held = fNodes[{&node, row}];
    if (!held) held = std::make_unique<TTreeNode>(describe(node, row));
    return held.get();
}

TTreeRow TRunTree::row(const TTreeNode& parent, std::size_t row) const
{
    const auto held = fNodes.find({&parent, row});
    if (held != fNodes.end()) return this->row(*held->second);
    // A row wanted just for its texts is described in passing and not kept, so painting many rows
    // does not fill fNodes.
    return this->row(describe(parent, row));
}

// Answers for items without making their rows, since an element's row also makes its value text.
bool TRunTree::hasChildren(const TTreeNode& parent, std::size_t row) const
{
    switch (parent.kind) {
    case TTreeRowKind::Panel:
    case TTreeRowKind::Range: {
        const bool items = parent.kind == TTreeRowKind::Panel || parent.span == 1;
        if (!items) return true;  // a range holds ranges or items, never none
        if (isGroupPanel(parent.panel)) {
            // A record or an element shows its stack's panels.
            const TFormatBlocks& structure = fProgram.structure();
            if (structure.kinds[parent.panel] == TPanelKind::Repeat)
                return structure.partner[parent.panel] != TFormatBlocks::kNone &&
                       !stackPanels(parent.panel + 1, structure.partner[parent.panel]).empty();
            // Asks for the panels of the block being read, which are the same for each of its
            // elements.
            return fProgram.count(fProgram.blockRead(parent.panel)) > 0;
        }
        // An element of a struct with entries.
        if (!laidOut(parent.reading)) return false;
        const TPanelPlan& plan = readingPlan(parent.reading);
        return plan.structEntries && !plan.structEntries->empty();
    }
    case TTreeRowKind::Element:
    case TTreeRowKind::Entry: return false;
    // The rows of the root, a record or a block element are panels, whose answer depends on what
    // was read, so the row is made in full.
    default: return this->row(parent, row).hasChildren;
    }
}

void TRunTree::fillExtent(TTreeRow& row, std::span<const TTreeStep> prefix) const
{
    const auto [first, end] = readingsUnder(prefix);
    // Without readings the offset and size stay empty, and end - 1 is not a reading to ask for.
    if (first < end) setExtent(row, fSearch.readingAt(first), fSearch.readingAt(end - 1));
}

TTreeRow TRunTree::row(const TTreeNode& node) const
{
    ++fRowsMade;
    TTreeRow row;
    switch (node.kind) {
    case TTreeRowKind::Root: break;
    case TTreeRowKind::Panel: {
        // Panels are numbered from 1 within their own level, unlike records and elements, which
        // count from 0.
        row.name = std::string(limit_texts::kPanel) + std::to_string(fProgram.localIndex(node.panel) + 1);
        row.type = fProgram.panel(node.panel).dataType;
        if (isGroupPanel(node.panel)) {
            // The two bounds enclose the readings of all the panel's items, so the extent covers
            // the group as a whole.
            const std::size_t first = fSearch.lowerBound(extended(node.prefix, {node.panel, TTreeStep::kReading}));
            const std::size_t end = fSearch.lowerBound(extended(node.prefix, {node.panel, TTreeStep::kAfterAll}));
            if (first < end) setExtent(row, fSearch.readingAt(first), fSearch.readingAt(end - 1));
            const std::int64_t items = itemCount(node.prefix, node.panel);
            row.hasChildren = items > 0;
            const bool records = fProgram.structure().kinds[node.panel] == TPanelKind::Repeat;
            if (items > 0)
                row.value = groupedDigits(static_cast<std::uint64_t>(items)) +
                            (records ? (items == 1 ? " record" : " records") : (items == 1 ? " element" : " elements"));
        } else if (laidOut(node.reading)) {
            const TTreeReading& reading = fSearch.readingAt(node.reading);
            setExtent(row, reading, reading);
            row.hasChildren = reading.count > 0;
            // A lone element's value fits on the panel's row; with more, the values show on the
            // elements' rows.
            if (reading.count == 1) row.value = fLayout.section(node.reading).elementTextAt(0);
        }
        break;
    }
    case TTreeRowKind::Range: {
        // node.end is one past the last item: 0 to 100 is named as 0 to 99.
        row.name = "[" + std::to_string(node.begin) + " \u2026 " + std::to_string(node.end - 1) + "]";
        row.hasChildren = true;
        if (isGroupPanel(node.panel)) {
            // Records and block elements may differ in size, so their extent is looked up in the
            // readings.
            const std::size_t first = fSearch.lowerBound(extended(node.prefix, {node.panel, node.begin}));
            const std::size_t end = fSearch.lowerBound(extended(node.prefix, {node.panel, node.end}));
            if (first < end) setExtent(row, fSearch.readingAt(first), fSearch.readingAt(end - 1));
        } else if (laidOut(node.reading)) {
            const TTreeReading& reading = fSearch.readingAt(node.reading);
            // Elements are of one size, so this is plain arithmetic: from 0x1000 with 4-byte
            // elements, a range beginning at 200 lies at 0x1320, and 100 elements take 400 bytes.
            row.offset = hexText(reading.start + static_cast<std::uint64_t>(node.begin) * reading.elementSize);
            row.size = std::to_string(static_cast<std::uint64_t>(node.end - node.begin) * reading.elementSize);
        }
        break;
    }
    case TTreeRowKind::Record:
    case TTreeRowKind::BlockElement:
        row.name = node.kind == TTreeRowKind::Record
                       ? "record " + std::to_string(node.index)
                       : fProgram.blockName(fProgram.blockRead(node.panel)) + " " + std::to_string(node.index);
        fillExtent(row, node.prefix);
        row.hasChildren = !node.stack.empty();
        break;
    case TTreeRowKind::Element: {
        row.name = "[" + std::to_string(node.element) + "]";
        // Without its reading an element has just its name to show.
        if (!laidOut(node.reading)) break;
        const TTreeReading& reading = fSearch.readingAt(node.reading);
        row.type = fProgram.panel(node.panel).dataType;
        row.offset = hexText(reading.start + static_cast<std::uint64_t>(node.element) * reading.elementSize);
        row.size = std::to_string(reading.elementSize);
        row.value = fLayout.section(node.reading).elementTextAt(node.element);
        const TPanelPlan& plan = readingPlan(node.reading);
        row.hasChildren = plan.structEntries && !plan.structEntries->empty();
        break;
    }
    case TTreeRowKind::Entry: {
        if (!laidOut(node.reading)) break;
        const TPanelPlan& plan = readingPlan(node.reading);
        const auto entry = static_cast<std::size_t>(node.index);
        const std::vector<TTypeIndex>& types = *plan.structEntries;
        const std::uint64_t element = plan.elementOffset(node.element);
        std::uint64_t offset = element;
        std::uint64_t size = typeSizes[types[entry]];
        TEntryShape shape;
        if (plan.entryShapes) {
            shape = (*plan.entryShapes)[entry];
            // Uses the layout the plan already holds and works one out when it has none.
            const TStructLayout layout =
                plan.structLayout ? *plan.structLayout : structLayout(types, *plan.entryShapes);
            // With shapes, place and size come from the layout, not from adding up the sizes of
            // the types.
            offset += layout.places[entry].byte;
            size = layout.places[entry].bytes;
        } else {
            for (std::size_t i = 0; i < entry; ++i) offset += typeSizes[types[i]];
        }
        row.name = shape.name.empty() ? "entry " + std::to_string(entry + 1) : shape.name;
        // The name has its own column, so the type is written without it. The shape is a copy, and
        // the plan keeps its name.
        shape.name.clear();
        row.type = plan.entryShapes ? entryText(types[entry], shape) : std::string(primitiveTypeName(types[entry]));
        row.offset = hexText(offset);
        row.size = std::to_string(size);
        // Takes the element's offset, not the entry's: entryValue() finds the entry from there
        // itself.
        row.value = entryValue(plan, fLayout.planSource(), element, entry);
        break;
    }
    }
    return row;
}

// Ranges can be nested, so all of them are passed over to reach the panel an item belongs to.
const TTreeNode* TRunTree::groupOf(const TTreeNode& node) const
{
    const TTreeNode* group = node.parent;
    while (group && group->kind == TTreeRowKind::Range) group = group->parent;
    return group;
}

// The text that goes before a panel's name in a path, and the record it is read in, or -1 for
// none.
std::pair<std::string, std::int64_t> TRunTree::stackPlace(const TTreeNode& level) const
{
    const TTreeNode* group = groupOf(level);
    if (level.kind == TTreeRowKind::Root || !group) return {{}, -1};
    // A record adds no step: its panels are numbered along with their Repeat, so the text is that
    // of the level the Repeat stands in.
    if (level.kind == TTreeRowKind::Record) return {stackPlace(*group->parent).first, level.index};
    // A block numbers its panels anew, so its element becomes a step and the record before it is
    // already in the text.
    return {path(*group) + std::string(limit_texts::kPathStep) + fProgram.blockName(fProgram.blockRead(level.panel)) +
                " " + std::to_string(level.index),
            -1};
}

std::string TRunTree::path(const TTreeNode& node) const
{
    switch (node.kind) {
    case TTreeRowKind::Root: return {};
    case TTreeRowKind::Panel: {
        // Panel 4 in record 1 of a Repeat at the top becomes "panel 4, record 1". Panel 1 in
        // element 2 of a block named Chunk, read by panel 3 in record 5, becomes "panel 3, record
        // 5 › Chunk 2 › panel 1".
        auto [text, record] = stackPlace(*node.parent);
        if (!text.empty()) text += limit_texts::kPathStep;
        text += std::string(limit_texts::kPanel) + std::to_string(fProgram.localIndex(node.panel) + 1);
        if (record >= 0) text += ", record " + std::to_string(record);
        return text;
    }
    case TTreeRowKind::Range:
    case TTreeRowKind::Record:
    case TTreeRowKind::BlockElement: {
        const TTreeNode* group = groupOf(node);
        std::string text = group ? path(*group) : std::string();
        text += limit_texts::kPathStep;
        if (node.kind == TTreeRowKind::Range)
            text += "[" + std::to_string(node.begin) + " \u2026 " + std::to_string(node.end - 1) + "]";
        else if (node.kind == TTreeRowKind::Record) text += "record " + std::to_string(node.index);
        else text += fProgram.blockName(fProgram.blockRead(node.panel)) + " " + std::to_string(node.index);
        return text;
    }
    case TTreeRowKind::Element: {
        const TTreeNode* group = groupOf(node);
        return (group ? path(*group) : std::string()) + "[" + std::to_string(node.element) + "]";
    }
    case TTreeRowKind::Entry: {
        const auto entry = static_cast<std::size_t>(node.index);
        if (!laidOut(node.reading))
            return (node.parent ? path(*node.parent) : std::string()) + "." + std::to_string(entry + 1);
        const TPanelPlan& plan = readingPlan(node.reading);
        // An entry goes by its name, or by its number from 1 when it has none: the second unnamed
        // one ends the path in ".2".
        const std::string name = plan.entryShapes && !(*plan.entryShapes)[entry].name.empty()
                                     ? (*plan.entryShapes)[entry].name
                                     : std::to_string(entry + 1);
        return (node.parent ? path(*node.parent) : std::string()) + "." + name;
    }
    }
    return {};
}

// The first element a node stands for, or nothing. An entry gives the element it is part of, as a
// place goes no finer than that.
std::optional<TElementPlace> TRunTree::place(const TTreeNode& node) const
{
    std::size_t first = 0, end = 0;
    switch (node.kind) {
    case TTreeRowKind::Root: return std::nullopt;
    case TTreeRowKind::Element:
    case TTreeRowKind::Entry:
        if (!laidOut(node.reading)) return std::nullopt;
        return TElementPlace{node.reading, node.element};
    case TTreeRowKind::Panel:
        if (!isGroupPanel(node.panel)) {
            // A reading of no elements has no element 0 to go to.
            if (!laidOut(node.reading) || fSearch.readingAt(node.reading).count == 0) return std::nullopt;
            return TElementPlace{node.reading, 0};
        }
        first = fSearch.lowerBound(extended(node.prefix, {node.panel, TTreeStep::kReading}));
        end = fSearch.lowerBound(extended(node.prefix, {node.panel, TTreeStep::kAfterAll}));
        break;
    case TTreeRowKind::Range:
        if (!isGroupPanel(node.panel))
            return laidOut(node.reading) ? std::optional(TElementPlace{node.reading, node.begin}) : std::nullopt;
        first = fSearch.lowerBound(extended(node.prefix, {node.panel, node.begin}));
        end = fSearch.lowerBound(extended(node.prefix, {node.panel, node.end}));
        break;
    case TTreeRowKind::Record:
    case TTreeRowKind::BlockElement: std::tie(first, end) = readingsUnder(node.prefix); break;
    }
    const std::size_t k = fSearch.firstWithElements(first, end, kElementSearch);
    // An index past the layout means that no reading with elements was found.
    if (k >= fLayout.size()) return std::nullopt;
    return TElementPlace{k, 0};
}

// The row numbers to open one after another from the root to reach place. When a step cannot be
// followed, the rows found so far are returned, which lead to the nearest row above it.
std::vector<std::size_t> TRunTree::rowsTo(TElementPlace place) const
{
    std::vector<std::size_t> rows;
    if (place.section >= fLayout.size()) return rows;
    // A copy, so that the steps do not depend on the search's spans while descend() searches
    // again.
    const TTreeKey key(fSearch.keyAt(place.section).begin(), fSearch.keyAt(place.section).end());
    // Down a group's ranges to its item'th row.
    const auto descend = [&](const TTreeNode* group, std::int64_t index) -> const TTreeNode* {
        const std::int64_t items = groupSize(*group);
        if (index < 0 || index >= items) return nullptr;
        std::int64_t span = spanFor(items);
        const TTreeNode* node = group;
        std::int64_t begin = 0;
        while (span > 1) {
            // Were kGroup 100, item 12,345 of 25,000 would be reached by rows 1, 23 and 45: the
            // range from 10,000, in it the one from 12,300, then the item.
            const std::size_t r = static_cast<std::size_t>((index - begin) / span);
            rows.push_back(r);
            node = child(*node, r);
            begin = node->begin;
            span = node->span;
        }
        rows.push_back(static_cast<std::size_t>(index - begin));
        return child(*node, static_cast<std::size_t>(index - begin));
    };
    const TTreeNode* level = fRoot.get();
    for (const TTreeStep& step : key) {
        // A row is the panel's position in the stack, which differs from its number once a
        // Repeat's panels were left out before it.
        const auto at = std::find(level->stack.begin(), level->stack.end(), step.panel);
        if (at == level->stack.end()) break;
        const auto r = static_cast<std::size_t>(at - level->stack.begin());
        rows.push_back(r);
        const TTreeNode* panel = child(*level, r);
        if (step.index == TTreeStep::kReading) {
            // The place may lie in another reading than the one the panel's row shows; the path
            // then ends at the panel.
            if (panel->reading == place.section) descend(panel, place.element);
            break;
        }
        level = descend(panel, step.index);
        if (!level) break;
    }
    return rows;
}

// Whether the tree still fits the layout. Of the file the size is compared, and of the settings
// the byte order and the decimal separator.
bool TRunTree::samePlan(const TDisplayLayout& layout) const
{
    const TRunSource* source = layout.runSource();
    if (&layout != &fLayout || !source || !layout.planSource() || layout.planSource()->size() != fFileSize)
        return false;
    const TFormat& format = source->format;
    return format.panels == fFormat.panels && format.blocks == fFormat.blocks &&
           format.userStructs == fFormat.userStructs && format.byteOrder == fFormat.byteOrder &&
           source->settings.byteOrder == fSettings.byteOrder &&
           source->settings.decimalSeparator == fSettings.decimalSeparator;
}

bool TRunTree::indexGrew()
{
    // Comes first, because groupSize() below counts through the search.
    fSearch.indexGrew();
    bool regrouped = false;
    for (auto& [node, counted] : fCounted) {
        // A count does not fall, so rows already shown do not vanish.
        const std::int64_t now = std::max(counted, groupSize(*node));
        // Were kGroup 100, going from 90 to 95 items would keep span 1 and just add rows; going to
        // 150 would turn the item rows into ranges.
        if (spanFor(now) != spanFor(counted)) regrouped = true;
        counted = now;
    }
    // The nodes under a group of another width name other items: all go,
    // the view starts again from the root.
    if (regrouped) {
        // The counts go along with the nodes, as their keys are addresses of nodes about to be
        // freed.
        fCounted.clear();
        fNodes.clear();
    }
    // On true, pointers from child() are no longer valid; the root remains.
    return regrouped;
}

}  // namespace tessary
