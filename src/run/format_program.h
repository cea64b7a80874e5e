#pragma once
// Every panel a run may read in one table: the format's own panels first,
// then each block's in turn. A reading names its panel by its place in this
// table; where the panel stands (its block and its number there) comes
// from here.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/format.h"
#include "run/format_blocks.h"

namespace tessary {

// Where block `block`'s panels begin in a run's table of panels: after the
// format's own and those of the blocks before it.
[[nodiscard]] std::size_t blockFirst(std::span<const TPanelFormat> panels, std::span<const TBlockFormat> blocks,
                                     std::size_t block);

class TFormatProgram {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The level of the format's own panels.
    static constexpr std::size_t kMain = kNone;

    TFormatProgram(std::span<const TPanelFormat> panels, std::span<const TBlockFormat> blocks,
                   const TUserStructs& userStructs);

    [[nodiscard]] std::size_t size() const { return fPanels.size(); }
    [[nodiscard]] const TPanelFormat& panel(std::size_t k) const { return *fPanels[k]; }
    // The block panel k belongs to, or kMain.
    [[nodiscard]] std::size_t levelOf(std::size_t k) const { return fLevel[k]; }
    // Its number in its stack, from 0.
    [[nodiscard]] std::size_t localIndex(std::size_t k) const { return k - first(fLevel[k]); }
    [[nodiscard]] std::size_t first(std::size_t level) const { return level == kMain ? 0 : fFirst[level]; }
    [[nodiscard]] std::size_t count(std::size_t level) const
    {
        return level == kMain ? fMainCount : fBlocks[level].panels.size();
    }
    [[nodiscard]] std::size_t blockCount() const { return fBlocks.size(); }
    [[nodiscard]] const std::string& blockName(std::size_t block) const { return fBlocks[block].name; }
    // The block that panel k reads, or kNone.
    [[nodiscard]] std::size_t blockRead(std::size_t k) const { return fReads[k]; }
    // Kinds, Repeat/End partners and the rest, by the table's panels.
    [[nodiscard]] const TFormatBlocks& structure() const { return fStructure; }
    // Why the run cannot read panel k (a Repeat or End without its partner,
    // a type both a struct and a block name), if it cannot.
    [[nodiscard]] const std::string* fault(std::size_t k) const;
    [[nodiscard]] bool hasBlocks() const { return !fBlocks.empty(); }

private:
    std::span<const TBlockFormat> fBlocks;
    std::size_t fMainCount = 0;
    std::vector<const TPanelFormat*> fPanels;
    std::vector<std::size_t> fLevel;
    std::vector<std::size_t> fFirst;
    std::vector<std::size_t> fReads;
    TFormatBlocks fStructure;
    std::unordered_map<std::size_t, std::string> fFaults;
};

}  // namespace tessary
