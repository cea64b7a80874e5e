#pragma once
// Random formats of blocks: one to three blocks that read one another and
// themselves, counted and EOF, sized by their heads, by constants, smaller
// than their heads and larger than the elements around them, with records,
// Skips, Ats and texts inside, limits that name the stacks around (@^1,
// @^^1), blocks that recurse without end, and names a struct or a primitive
// type takes too. And files of zeros terabytes long read by a few big
// elements.

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "interp/byte_source.h"
#include "run/format.h"
#include "support/random_format.h"

namespace tessary::test {

namespace blocks_detail {

// Small counts and EOF: elements that read a byte or two each.
inline constexpr const char* kBlockLimits[] = {"1", "2", "3", "EOF", "eof", "0", "EOF", "2", "2147483647", "abc"};
inline constexpr const char* kBlockExpressions[] = {
    "=@P % 4", "=@^1 % 3", "=@^^1 % 3", "=@P.1 % 3", "=@pos % 3", "=@rec % 3 + 1", "=last(@P) % 3", "=@^P % 4", "=1/0"};
// Sizes from the element's own head, constants, sizes smaller than the
// head, larger than the element around, and ones that fail.
inline constexpr const char* kSizes[] = {"=@1 % 16 + 2",
                                         "=@2",
                                         "=@1",
                                         "4",
                                         "1",
                                         "0",
                                         "=@1 % 5",
                                         "=@1 + 300",
                                         "=@2 % 32 + 1",
                                         "=@^1 % 8 + 1",
                                         "=@3 % 7",
                                         "=@1 - 1",
                                         "=1/0",
                                         "=@1 % 8",
                                         "12",
                                         "=@pos % 4 + 3",
                                         "=end(@2) - offset(@1)",
                                         "=@9",
                                         "=@1 % 3",
                                         "2",
                                         "=@1 % 40 + 1",
                                         "=last(@1) % 6 + 1"};
// Limits of the panels inside a block: its own head, the stacks around,
// places of readings for Ats.
inline constexpr const char* kInnerExpressions[] = {
    "=@P % 5",           "=@P.1 % 4",      "=@^1 % 4",         "=@^P % 3",
    "=@^^1 % 3",         "=last(@P) % 4",  "=offset(@P)",      "=end(@P)",
    "=@pos + 2",         "=@rec",          "=end(@^1)",        "=@P[1] % 3",
    "=offset(last(@P))", "=end(@P) - 3",   "=@P == 0 ? 3 : 1", "=(@size - @pos) / 3",
    "=@P & 1",           "=offset(@^P)",   "=@pos - 2",        "=last(@1) % 4",
    "=offset(last(@1))", "=last(@^1) % 3", "=end(last(@P))"};
inline constexpr const char* kMainExpressions[] = {"=@P % 5",  "=@P.1 % 4",   "=last(@P) % 4", "=offset(@P)",
                                                   "=end(@P)", "=@pos + 2",   "=@P[1] % 3",    "=end(@P) - 3",
                                                   "=@P & 1",  "=@P % 3 + 1", "=@^1"};
inline constexpr const char* kSmallLimits[] = {"0", "1", "1", "2", "3", "EOF", "7", "40", "1", "2"};
inline constexpr const char* kRepeatLimits[] = {"0", "1", "2", "3", "EOF", "2", "EOF"};
inline constexpr const char* kRepeatExpressions[] = {"=@P % 4", "=@rec % 3", "=@^1 % 3", "=1/0"};
inline constexpr const char* kEndLimits[] = {"", "", "1"};
inline constexpr const char* kEndExpressions[] = {"=@P == 0", "=@P % 3 == 1", "=@rec == 1", "=@pos > 90"};
inline constexpr std::string_view kPanelNames[] = {"uInt8", "Int8",    "uInt16",   "Byte",    "Pair",  "Short",
                                                   "Skip",  "Int32",   "At",       "Order",   "Text",  "textz",
                                                   "Empty", "nothing", "uInt16BE", "Int32LE", "uInt8", "Byte"};
inline constexpr std::string_view kHeads[] = {"uInt8", "uInt16", "Byte", "Pair", "uInt32", "Int8"};
// Now and then a block takes a name that something else has already: a
// struct (Pair), a primitive type (Int8), a special panel (Skip), or
// another block.
inline constexpr std::string_view kOtherNames[] = {"pair", "Int8", "skip", "chunk", "Empty"};
inline constexpr std::string_view kBlockNames[] = {"Chunk", "Box", "Node"};

struct TNames {
    std::vector<std::string> names;
    std::size_t self = SIZE_MAX;  // the block being made, or none
};

inline void addPanels(std::vector<TPanelFormat>& stack, int depth, const TNames& names, std::mt19937& random)
{
    const bool inBlock = names.self != SIZE_MAX;
    const std::size_t panels = 1 + random() % 4;
    for (std::size_t i = 0; i < panels; ++i) {
        const std::size_t k = stack.size();
        const std::size_t pick = random() % 10;
        if (pick < 3) {
            // Inside a block, itself in one of three.
            const std::size_t block = inBlock && random() % 3 == 0 ? names.self : random() % names.names.size();
            TPanelFormat panel{randomCase(names.names[block], random), ""};
            panel.limit = random() % 3 != 0 ? kBlockLimits[random() % std::size(kBlockLimits)]
                                            : randomLimit(k, {}, kBlockExpressions, random);
            if (random() % 3 != 0) panel.size = kSizes[random() % std::size(kSizes)];
            stack.push_back(std::move(panel));
            continue;
        }
        if ((pick == 3 || (inBlock && pick == 4)) && depth < 2) {
            const std::size_t repeat = stack.size();
            stack.push_back({randomCase("Repeat", random), random() % 3 != 0
                                                               ? kRepeatLimits[random() % std::size(kRepeatLimits)]
                                                               : randomLimit(repeat, {}, kRepeatExpressions, random)});
            addPanels(stack, depth + 1, names, random);
            const std::size_t end = stack.size();
            stack.push_back({randomCase("End", random), randomLimit(end, kEndLimits, kEndExpressions, random)});
            continue;
        }
        TPanelFormat panel{randomCase(kPanelNames[random() % std::size(kPanelNames)], random), ""};
        if (inBlock) panel.limit = randomLimit(k, kSmallLimits, kInnerExpressions, random);
        else panel.limit = randomLimit(k, kSmallLimits, kMainExpressions, random);
        stack.push_back(std::move(panel));
    }
}

}  // namespace blocks_detail

inline TFormat randomBlockFormat(std::mt19937& random)
{
    using namespace blocks_detail;
    TFormat format;
    TNames names;
    const std::size_t blocks = 1 + random() % 3;
    for (std::size_t b = 0; b < blocks; ++b)
        names.names.emplace_back(random() % 12 == 0 ? kOtherNames[random() % std::size(kOtherNames)] : kBlockNames[b]);
    for (std::size_t b = 0; b < blocks; ++b) {
        TBlockFormat& block = format.blocks.emplace_back();
        block.name = names.names[b];
        if (random() % 15 == 0) {
            // Itself once in every element, after a head that reads
            // nothing: deeper and deeper to the end.
            block.panels = {{"uInt8", random() % 2 ? "0" : "=@^1 % 1"}, {names.names[b], "1"}};
            continue;
        }
        if (random() % 15 == 0) {
            // An At back to where the element began, or before it.
            block.panels = {{"uInt8", "1"}, {"At", random() % 2 ? "=@pos - 2" : "=offset(@1)"}};
            continue;
        }
        if (random() % 12 == 0) {
            // Itself inside, then a panel that names the last reading of
            // the head, the inner element's rather than its own.
            block.panels = {{"uInt8", "1"},
                            {names.names[b], "=@1 % 3", random() % 2 ? "" : "=@1 % 7 + 1"},
                            {"uInt8", random() % 2 ? "=last(@1) % 4" : "=@1 % 4"},
                            {"At", random() % 2 ? "=end(last(@3))" : "=end(@3)"}};
            continue;
        }
        // Mostly a head of a count, then what it counts.
        if (random() % 3 != 0)
            block.panels.push_back({std::string(kHeads[random() % std::size(kHeads)]), random() % 4 ? "1" : "2"});
        TNames own = names;
        own.self = b;
        addPanels(block.panels, 0, own, random);
    }
    addPanels(format.panels, 0, names, random);
    // The format reads a block in almost every run.
    if (random() % 8 != 0) {
        const std::size_t at = random() % (format.panels.size() + 1);
        TPanelFormat panel{names.names[random() % blocks], random() % 2 ? "EOF" : kBlockLimits[random() % 4]};
        if (random() % 3 != 0) panel.size = kSizes[random() % std::size(kSizes)];
        format.panels.insert(format.panels.begin() + static_cast<std::ptrdiff_t>(at), std::move(panel));
    }
    return format;
}

// A file of size bytes whose first ones are head, the rest zeros, as a
// sparse file on disk reads.
class TZeroTailSource final : public TByteSource {
public:
    TZeroTailSource(std::vector<std::uint8_t> head, std::uint64_t size)
        : fHead(std::move(head))
        , fSize(size)
    {}
    [[nodiscard]] std::uint64_t size() const override { return fSize; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        if (offset >= fSize) return 0;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, fSize - offset));
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < n; ++i) out[i] = offset + i < fHead.size() ? fHead[offset + i] : 0;
        return n;
    }

private:
    std::vector<std::uint8_t> fHead;
    std::uint64_t fSize;
};

// Of a file of zeros 2^34 to 2^40 bytes long: EOF elements a gibibyte or
// more each, with heads of zeros, nested blocks of fixed counts, Skips and
// texts that take what is left.
inline TFormat randomSparseFormat(std::mt19937& random)
{
    static constexpr const char* kBigSizes[] = {"=1 << 30",       "=(@1 % 4 + 1) << 32", "=@size / 3",
                                                "=@size / 2 + 1", "=(@1 + 3) << 31",     "=@^1 % 4 << 33"};
    static constexpr const char* kTails[] = {"EOF", "3", "=@1 % 7", "2147483647"};
    static constexpr std::string_view kTailTypes[] = {"uInt8", "Skip", "Text", "textz", "uInt64", "Pair"};
    TFormat format;
    format.blocks.push_back({"Chunk", {{"uInt32", "1"}}});
    format.blocks.push_back({"Box", {{"uInt16", "1"}, {"Byte", "=@1 % 5"}}});
    std::vector<TPanelFormat>& chunk = format.blocks[0].panels;
    if (random() % 2) chunk.push_back({"Box", random() % 2 ? "2" : "=@1 % 3", random() % 2 ? "=@1 % 64" : ""});
    if (random() % 2) chunk.push_back({"Chunk", "1", random() % 2 ? "=1 << 20" : "=@size"});
    chunk.push_back({std::string(kTailTypes[random() % std::size(kTailTypes)]), kTails[random() % std::size(kTails)]});
    format.panels = {{"uInt32", "1"},
                     {"Chunk", random() % 3 ? "EOF" : "=@1 % 9", kBigSizes[random() % std::size(kBigSizes)]}};
    if (random() % 2) format.panels.push_back({"uInt8", "EOF"});
    return format;
}

}  // namespace tessary::test
