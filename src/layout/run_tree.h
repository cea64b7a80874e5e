#pragma once
// The run as a tree, made row by row as it is shown: the format's panels;
// under a Repeat its records, under a block panel its elements, under each
// of them the panels of its stack; under a reading its elements, under a
// struct element its entries. Many rows under one (a run of 10^8 records)
// come in ranges of at most kGroup, so that a view never holds more than
// a few thousand rows of one parent. Rows are found through TRunTreeSearch
// and kept only while asked for: the nodes held are those shown open.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "layout/display_cursor.h"
#include "layout/display_layout.h"
#include "layout/run_tree_key.h"
#include "layout/run_tree_search.h"
#include "run/format.h"
#include "run/format_program.h"

namespace tessary {

enum class TTreeRowKind : std::uint8_t { Root, Panel, Range, Record, BlockElement, Element, Entry };

// One row of the tree. A node names its place; what it shows is made by
// TRunTree::row.
struct TTreeNode {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    const TTreeNode* parent = nullptr;
    std::size_t row = 0;
    TTreeRowKind kind = TTreeRowKind::Root;
    // Of a stack's rows (root, record, block element): the key its readings
    // start with. Of a panel, a range, an element or an entry: their stack's.
    TTreeKey prefix{};
    // The panel (in the run's table): of a panel row, a range, a record or
    // a block element the panel whose group it is.
    std::size_t panel = kNone;
    // A record's, block element's or element's index; an entry's (from 0).
    std::int64_t index = 0;
    // A range's items [begin, end), each child holding span of them.
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::int64_t span = 1;
    // The reading of a panel row outside groups, an element's and an entry's.
    std::size_t reading = kNone;
    std::int64_t element = 0;
    // Of a stack: the panels it shows.
    std::vector<std::size_t> stack{};
};

// What a row shows, column by column.
struct TTreeRow {
    std::string name;
    std::string type;
    std::string offset;  // "0x1A", empty when it reads nothing
    std::string size;    // bytes
    std::string value;   // as the display shows it
    bool hasChildren = false;
};

class TRunTree {
public:
    // Rows under one parent, at most.
    static constexpr std::int64_t kGroup = 1000;
    // Readings walked to find a group's first element, at most.
    static constexpr std::size_t kElementSearch = 1u << 16;

    // The tree of the run laid out in layout, which it borrows; made anew
    // for each run.
    explicit TRunTree(const TDisplayLayout& layout);
    TRunTree(const TRunTree&) = delete;
    TRunTree& operator=(const TRunTree&) = delete;

    [[nodiscard]] const TTreeNode* root() const { return fRoot.get(); }
    // Of the root or a node child made (counts are kept by node).
    [[nodiscard]] std::int64_t childCount(const TTreeNode& node) const;
    // The row'th child, made once and held while the tree lives.
    [[nodiscard]] const TTreeNode* child(const TTreeNode& node, std::size_t row) const;
    // What the row'th child of parent shows; it is made for the asking, not held.
    [[nodiscard]] TTreeRow row(const TTreeNode& parent, std::size_t row) const;
    [[nodiscard]] TTreeRow row(const TTreeNode& node) const;
    // Whether the row'th child of parent has rows under it: asked of every
    // row a view lays out, it looks nothing up where the format tells.
    [[nodiscard]] bool hasChildren(const TTreeNode& parent, std::size_t row) const;
    // "panel 3, record 5 › Chunk 2 › panel 4[17].name": the row's place as
    // reading paths write it.
    [[nodiscard]] std::string path(const TTreeNode& node) const;
    // Where the cursor goes for a row: its element, or the first element of
    // the readings under it.
    [[nodiscard]] std::optional<TElementPlace> place(const TTreeNode& node) const;
    // The rows from the root down to the row of the element at place (or of
    // its reading, when elements have no rows there).
    [[nodiscard]] std::vector<std::size_t> rowsTo(TElementPlace place) const;

    // The readings of a key's group (a record, an element, the run of a
    // panel): the first and one past the last; first == last when none.
    [[nodiscard]] std::pair<std::size_t, std::size_t> readingsUnder(std::span<const TTreeStep> prefix) const;
    // How many records or elements the group of panel under prefix holds so far.
    [[nodiscard]] std::int64_t itemCount(std::span<const TTreeStep> prefix, std::size_t panel) const;
    // The reading of plain panel under prefix, if the run reached it.
    [[nodiscard]] std::optional<std::size_t> readingOf(std::span<const TTreeStep> prefix, std::size_t panel) const;

    [[nodiscard]] const TFormatProgram& program() const { return fProgram; }
    [[nodiscard]] const TRunTreeSearch& search() const { return fSearch; }
    // The panels a stack shows: those of [first, end) outside the Repeats in it.
    [[nodiscard]] std::vector<std::size_t> stackPanels(std::size_t first, std::size_t end) const;
    // The Repeats of panel's stack around it, outer first.
    [[nodiscard]] std::vector<std::size_t> repeatsAround(std::size_t panel) const;

    // Nodes made so far, and rows described: what showing the tree cost.
    [[nodiscard]] std::size_t nodesMade() const { return fNodes.size(); }
    [[nodiscard]] std::uint64_t rowsMade() const { return fRowsMade; }
    // Whether layout's run plans the same readings as the one the tree was
    // made for (another width or display format only), over a file of the same size.
    [[nodiscard]] bool samePlan(const TDisplayLayout& layout) const;
    // The index grew: counts are asked again; they never shrink, so that a
    // run of the same plan, indexed again, keeps the rows shown. True when a group's ranges
    // changed their width: every node made goes (the view must start again).
    bool indexGrew();

private:
    struct TNodeKeyHash {
        std::size_t operator()(const std::pair<const TTreeNode*, std::size_t>& k) const
        {
            return std::hash<const void*>()(k.first) ^ (std::hash<std::size_t>()(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };

    // The row'th child of node as a node not held.
    [[nodiscard]] TTreeNode describe(const TTreeNode& node, std::size_t row) const;
    // Of a panel row: the group's items (records, block elements, elements).
    [[nodiscard]] std::int64_t groupSize(const TTreeNode& node) const;
    // The panel row whose group holds node (through its ranges).
    [[nodiscard]] const TTreeNode* groupOf(const TTreeNode& node) const;
    // What the places of a stack's panels start with, and the record they are read in.
    [[nodiscard]] std::pair<std::string, std::int64_t> stackPlace(const TTreeNode& level) const;
    // The item index'th of group node as a node.
    [[nodiscard]] TTreeNode item(const TTreeNode& group, std::int64_t index) const;
    // The items [begin, end) of group, as children of width span.
    [[nodiscard]] static std::int64_t spanFor(std::int64_t items);
    void fillExtent(TTreeRow& row, std::span<const TTreeStep> prefix) const;
    [[nodiscard]] const TPanelPlan& readingPlan(std::size_t k) const { return fLayout.reading(k); }
    // A run of the same plan indexed again has not yet reached every reading the rows name.
    [[nodiscard]] bool laidOut(std::size_t k) const { return k != TTreeNode::kNone && k < fLayout.size(); }
    [[nodiscard]] bool isGroupPanel(std::size_t panel) const;

    const TDisplayLayout& fLayout;
    TFormat fFormat;
    TRunSettings fSettings;
    std::uint64_t fFileSize = 0;
    TFormatProgram fProgram;
    TRunTreeSearch fSearch;
    std::unique_ptr<TTreeNode> fRoot;
    mutable std::unordered_map<std::pair<const TTreeNode*, std::size_t>, std::unique_ptr<TTreeNode>, TNodeKeyHash>
        fNodes;
    // Group sizes as last counted, by panel row: a change of their range
    // width changes what rows mean.
    mutable std::unordered_map<const TTreeNode*, std::int64_t> fCounted;
    mutable std::uint64_t fRowsMade = 0;
};

}  // namespace tessary
