/*
 * Finds the element that a typed record number or path leads to. stepsOf cuts the text at its
 * arrows, and TResolver takes the steps in order, each narrowing a key into the run's tree: a
 * panel step may leave a group pending, and the step after it picks one of that group's items. The
 * first step that fails ends the search with a message. When all steps hold, finish turns the key
 * into a range of readings and picks the first one with an element. Panels count from 1, records
 * and block elements from 0.
 */
#include "layout/record_address.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "interp/number_text.h"

namespace tessary {

namespace {

// The result is a view into text, so it lasts only as long as the caller's characters. The casts
// matter because isspace is undefined for negative char values.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> stepsOf(std::string_view text)
{
    constexpr std::string_view kArrow = "\u203A";
    std::vector<std::string_view> steps;
    std::size_t begin = 0;
    // i runs one past the last character so that the end closes a step like an arrow does: "panel
    // 2 > Chunk 3" gives "panel 2" and "Chunk 3". A trailing arrow leaves an empty step, which
    // step() refuses.
    for (std::size_t i = 0; i <= text.size();) {
        std::size_t width = 0;
        if (i == text.size()) width = 1;
        else if (text.substr(i).starts_with(kArrow)) width = kArrow.size();
        else if (text[i] == '>') width = 1;
        if (width == 0) {
            ++i;
            continue;
        }
        steps.push_back(trimmed(text.substr(begin, i - begin)));
        i += width;
        begin = i;
    }
    return steps;
}

std::optional<std::int64_t> numberOf(std::string_view text)
{
    text = trimmed(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12a" is caught by end. It also
    // takes a minus sign, hence the test for negatives; a number too large for 64 bits comes back
    // as an error.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// "word 12" (the word in any case): 12.
std::optional<std::int64_t> numberAfter(std::string_view text, std::string_view word)
{
    text = trimmed(text);
    if (text.size() <= word.size()) return std::nullopt;
    // Only the text is lowered, so word must be passed in lower case.
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return std::nullopt;
    // Some space must follow the word: "Panel 12" gives 12, "panel12" nothing.
    if (!std::isspace(static_cast<unsigned char>(text[word.size()]))) return std::nullopt;
    return numberOf(text.substr(word.size()));
}

std::string itemsText(std::int64_t count, bool records)
{
    return groupedDigits(static_cast<std::uint64_t>(count)) +
           (records ? (count == 1 ? " record" : " records") : (count == 1 ? " element" : " elements"));
}

// Resolves steps one by one down the tree's stacks.
class TResolver {
public:
    // Steps pile up in the fields, so a resolver serves one text; tree must outlive it.
    TResolver(const TRunTree& tree, bool indexing)
        : fTree(tree)
        , fProgram(tree.program())
        , fIndexing(indexing)
    {}

    TRecordGoal resolve(std::string_view text)
    {
        const std::vector<std::string_view> steps = stepsOf(text);
        if (steps.size() == 1 && numberOf(steps[0])) return firstGroup(*numberOf(steps[0]));
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (!step(steps[i])) return {std::nullopt, fError, fLater};
        return finish();
    }

private:
    TRecordGoal firstGroup(std::int64_t index)
    {
        const TFormatBlocks& structure = fProgram.structure();
        // A lone number picks an item of the first Repeat or Block in the root's stack: 7 means
        // record 7 of that Repeat or element 7 of that Block.
        for (const std::size_t q : fTree.root()->stack)
            if (structure.kinds[q] == TPanelKind::Repeat || structure.kinds[q] == TPanelKind::Block) {
                fPending = q;
                fNamed = panelName(q);
                if (!item(index)) return {std::nullopt, fError, fLater};
                return finish();
            }
        return {std::nullopt, "The format has no records and no blocks."};
    }

    [[nodiscard]] std::string panelName(std::size_t q) const
    {
        return "panel " + std::to_string(fProgram.localIndex(q) + 1);
    }

    bool fail(std::string error)
    {
        fError = std::move(error);
        return false;
    }

    bool step(std::string_view text)
    {
        // A panel that reads elements has no items to go down into, so it must be the last step.
        if (fReading) return fail("Nothing comes after a panel that reads elements: " + std::string(text));
        // "panel N" or "panel N, record R".
        std::string_view panelPart = text;
        std::optional<std::int64_t> record;
        if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
            panelPart = text.substr(0, comma);
            record = numberAfter(text.substr(comma + 1), "record");
            if (!record) return fail("Not a record: " + std::string(trimmed(text.substr(comma + 1))));
        }
        if (const std::optional<std::int64_t> number = numberAfter(panelPart, "panel")) {
            // A group named without an item has to get one next; moving on to another panel would
            // leave the key without that item's index.
            if (fPending != TTreeNode::kNone) return fail(panelName(fPending) + " is followed by one of its items");
            return panel(*number, record);
        }
        if (record) return fail("Not a panel: " + std::string(trimmed(panelPart)));
        if (const std::optional<std::int64_t> number = numberAfter(text, "record")) {
            // fPending is tested first because kNone is no index into kinds.
            if (fPending == TTreeNode::kNone || fProgram.structure().kinds[fPending] != TPanelKind::Repeat)
                return fail("A record follows a Repeat panel: " + std::string(text));
            return item(*number);
        }
        // "Chunk 2": an element of the block panel before.
        const std::size_t space = text.rfind(' ');
        const std::optional<std::int64_t> element =
            space == std::string_view::npos ? std::nullopt : numberOf(text.substr(space + 1));
        if (element && fPending != TTreeNode::kNone && fProgram.structure().kinds[fPending] == TPanelKind::Block &&
            fProgram.blockName(fProgram.blockRead(fPending)) == trimmed(text.substr(0, space)))
            return item(*element);
        return fail("Not a step of a path: " + std::string(text));
    }

    bool panel(std::int64_t number, std::optional<std::int64_t> record)
    {
        const auto count = static_cast<std::int64_t>(fProgram.count(fLevel));
        if (number < 1 || number > count)
            return fail("There is no " + std::string(fNamed.empty() ? "" : fNamed + " \u203A ") + "panel " +
                        std::to_string(number) + ": " + (fNamed.empty() ? "the format" : "its block") + " has " +
                        std::to_string(count) + " panels.");
        // q counts through the whole program, number within the current level: if the level's
        // first panel is 5, panel 3 is q 7.
        const std::size_t q = fProgram.first(fLevel) + static_cast<std::size_t>(number - 1);
        const TPanelKind kind = fProgram.structure().kinds[q];
        const std::vector<std::size_t> repeats = fTree.repeatsAround(q);
        // Put together before any call of item(), which overwrites fNamed.
        const std::string name = (fNamed.empty() ? "" : fNamed + " \u203A ") + panelName(q);
        if (kind == TPanelKind::Repeat && record) {
            // The record belongs to this Repeat itself, so the repeats around it take their record
            // 0. They go in unchecked here; item() then looks up the whole key.
            for (const std::size_t p : repeats) fPrefix.push_back({p, 0});
            fPending = q;
            fNamed = name;
            return item(*record);
        }
        if (record && repeats.empty()) return fail(name + " is read in no record.");
        // Otherwise the record belongs to the innermost repeat, the last in the list, and the
        // outer ones take record 0: inside two repeats, "panel 4, record 7" means records 0 and 7.
        // With no record given, each takes 0.
        for (std::size_t i = 0; i < repeats.size(); ++i) {
            const bool inner = i + 1 == repeats.size();
            const std::int64_t index = inner && record ? *record : 0;
            fPending = repeats[i];
            if (!item(index, inner && record ? name : std::string())) return false;
        }
        // item() left the name of the repeat's record here; messages from now on should name the
        // panel that was asked for.
        fNamed = name + (record ? ", record " + std::to_string(*record) : "");
        if (kind == TPanelKind::Repeat || kind == TPanelKind::Block) fPending = q;
        else {
            fReading = true;
            fPanel = q;
        }
        return true;
    }

    // Item index of the pending group; asked names the panel read in it, if the step named one.
    bool item(std::int64_t index, const std::string& asked = {})
    {
        const std::size_t q = fPending;
        const bool records = fProgram.structure().kinds[q] == TPanelKind::Repeat;
        TTreeKey key = fPrefix;
        key.push_back({q, index});
        // An item exists when some reading lies under its key. fPrefix is still unchanged here, so
        // the count for the message is taken among its siblings.
        if (fTree.readingsUnder(key).first == fTree.readingsUnder(key).second) {
            const std::int64_t have = fTree.itemCount(fPrefix, q);
            const std::string what = records ? "record " + std::to_string(index)
                                             : fProgram.blockName(fProgram.blockRead(q)) + " " + std::to_string(index);
            std::string text = asked.empty() ? "There is no " + what + " of " + panelName(q)
                                             : "There is no " + asked + ", record " + std::to_string(index);
            text += ": " + panelName(q) + " has " + itemsText(have, records) + (fIndexing ? " so far." : ".");
            // While indexing goes on, an item past the count may still turn up: with 40 records so
            // far, record 57 sets fLater. An index below the count does not.
            fLater = fIndexing && index >= have;
            return fail(text);
        }
        // Only an item that was found changes the state.
        fPrefix = std::move(key);
        fPending = TTreeNode::kNone;
        fNamed = panelName(q) + (records ? " \u203A record " : " \u203A ") +
                 (records ? "" : fProgram.blockName(fProgram.blockRead(q)) + " ") + std::to_string(index);
        // Inside a block's element, panel numbers count that block's panels; a record stays at the
        // level it was on.
        if (!records) fLevel = fProgram.blockRead(q);
        return true;
    }

    TRecordGoal finish()
    {
        std::size_t first = 0, end = 0;
        if (fReading) {
            const std::optional<std::size_t> k = fTree.readingOf(fPrefix, fPanel);
            // The item may exist without this panel having been read in it.
            if (!k) return {std::nullopt, "The run did not read " + fNamed + "."};
            first = *k;
            end = *k + 1;
        } else if (fPending != TTreeNode::kNone) {
            // The path ended on a group with no item picked. The two marks, standing where an
            // item's index would, bracket the readings of the whole group.
            TTreeKey from = fPrefix, to = fPrefix;
            from.push_back({fPending, TTreeStep::kReading});
            to.push_back({fPending, TTreeStep::kAfterAll});
            first = fTree.search().lowerBound(from);
            end = fTree.search().lowerBound(to);
        } else std::tie(first, end) = fTree.readingsUnder(fPrefix);
        // Readings without elements are passed over, as the goal has to be an element; k reaches
        // end when the range has none.
        const std::size_t k = fTree.search().firstWithElements(first, end, TRunTree::kElementSearch);
        if (k >= end) return {std::nullopt, fNamed + " holds no element."};
        return {TElementPlace{k, 0}, {}};
    }

    const TRunTree& fTree;
    const TFormatProgram& fProgram;
    bool fIndexing;
    // The block whose panels a "panel N" step counts; the main level at first.
    std::size_t fLevel = TFormatProgram::kMain;
    // The items chosen so far, outermost first, as pairs of a group's panel and an index.
    TTreeKey fPrefix;
    // The Repeat or Block still waiting for its item; kNone once item() has found one.
    std::size_t fPending = TTreeNode::kNone;
    bool fReading = false;
    // Means something only once fReading is set.
    std::size_t fPanel = 0;
    // What the last step reached, in words, for messages.
    std::string fNamed;
    std::string fError;
    bool fLater = false;
};

}  // namespace

TRecordGoal findRecord(const TRunTree& tree, std::string_view text, bool indexing)
{
    // Caught here because blank text would otherwise count as one empty step and get the message
    // for a bad path.
    if (trimmed(text).empty()) return {std::nullopt, "Type a record number or a path."};
    return TResolver(tree, indexing).resolve(text);
}

}  // namespace tessary
