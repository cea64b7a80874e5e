/*
 * Adds, deletes and renames a format's blocks in place. Panels refer to a block by name, so a
 * rename rewrites those references, while a deletion leaves the remaining panels as they are.
 */
#include "run/block_catalog.h"

#include <span>

#include "interp/type_names.h"
#include "run/panel_notes.h"

namespace tessary {

std::string newBlockName(const TFormat& format)
{
    // Starts one past the number of blocks: with two blocks Block3 is tried first, and Block4 if
    // that clashes.
    for (std::size_t n = format.blocks.size() + 1;; ++n) {
        std::string name = "Block" + std::to_string(n);
        if (!blockNameClash(name, format.userStructs, format.blocks)) return name;
    }
}

std::size_t appendNewBlock(TFormat& format)
{
    format.blocks.push_back({newBlockName(format), {}});
    return format.blocks.size() - 1;
}

bool deleteBlock(TFormat& format, std::size_t index)
{
    if (index >= format.blocks.size()) return false;
    format.blocks.erase(format.blocks.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::optional<std::string> renameBlock(TFormat& format, std::size_t index, std::string name)
{
    if (index >= format.blocks.size()) return "there is no block " + std::to_string(index + 1);
    // The check runs against the other blocks only, so that a block does not clash with its own
    // present name.
    std::vector<TBlockFormat> others = format.blocks;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(index));
    if (name.empty()) return std::string("a block needs a name");
    if (std::optional<std::string> clash = blockNameClash(name, format.userStructs, others)) return clash;
    // Compared in upper case, so panels that spell the old name in another case follow too.
    const std::string old = asciiUpper(format.blocks[index].name);
    const auto follow = [&](std::vector<TPanelFormat>& panels) {
        for (TPanelFormat& panel : panels)
            if (asciiUpper(panel.dataType) == old) panel.dataType = name;
    };
    follow(format.panels);
    for (TBlockFormat& block : format.blocks) follow(block.panels);
    // Moved from last, since follow copies name into the panels.
    format.blocks[index].name = std::move(name);
    return std::nullopt;
}

}  // namespace tessary
