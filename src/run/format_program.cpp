/*
 * Lays a format's own panels and those of its blocks end to end in one table, and settles which
 * panels read a block. The constructor first joins the levels, shifting each one's Repeat and End
 * partners to table places, and then matches the types of value panels against the block names.
 * The table points into the caller's panels and blocks, so these must outlive it and stay where
 * they are.
 */
#include "run/format_program.h"

#include "interp/type_names.h"
#include "run/limit_texts.h"
#include "run/resolve_type.h"

namespace tessary {

// A block number past the last gives the size of the whole table: with 3 own panels and blocks of
// 2 and 4, block 1 begins at 5 and block 2 gives 9.
std::size_t blockFirst(std::span<const TPanelFormat> panels, std::span<const TBlockFormat> blocks, std::size_t block)
{
    std::size_t first = panels.size();
    for (std::size_t b = 0; b < block && b < blocks.size(); ++b) first += blocks[b].panels.size();
    return first;
}

TFormatProgram::TFormatProgram(std::span<const TPanelFormat> panels, std::span<const TBlockFormat> blocks,
                               const TUserStructs& userStructs)
    : fBlocks(blocks)
    , fMainCount(panels.size())
{
    std::size_t total = panels.size();
    for (const TBlockFormat& block : blocks) {
        fFirst.push_back(total);
        total += block.panels.size();
    }
    fPanels.reserve(total);
    fLevel.reserve(total);
    const auto addLevel = [&](std::span<const TPanelFormat> level, std::size_t which) {
        const std::size_t base = fPanels.size();
        for (const TPanelFormat& panel : level) {
            fPanels.push_back(&panel);
            fLevel.push_back(which);
        }
        // Repeat and End pair within one stack, never across two.
        TFormatBlocks own = formatBlocks(level);
        for (std::size_t k = 0; k < level.size(); ++k) {
            fStructure.kinds.push_back(own.kinds[k]);
            // Partners are numbered within their level: partner 1 in a level that begins at 3
            // becomes 4. kNone is passed on unshifted, or it would no longer compare equal to
            // kNone.
            fStructure.partner.push_back(own.partner[k] == TFormatBlocks::kNone ? TFormatBlocks::kNone
                                                                                : base + own.partner[k]);
            fStructure.readsNothing.push_back(own.readsNothing[k]);
        }
        fStructure.hasRecords = fStructure.hasRecords || own.hasRecords;
        fStructure.hasJumps = fStructure.hasJumps || own.hasJumps;
        if (own.unmatched) fFaults.emplace(base + *own.unmatched, own.unmatchedMessage);
    };
    addLevel(panels, kMain);
    for (std::size_t b = 0; b < blocks.size(); ++b) addLevel(blocks[b].panels, b);

    // Filled before the early return, so blockRead also answers for a format without blocks.
    fReads.assign(total, kNone);
    if (blocks.empty()) return;
    std::unordered_map<std::string, std::size_t> byName;
    // Names match whatever their case; of blocks with equal names, emplace keeps the first.
    for (std::size_t b = 0; b < blocks.size(); ++b) byName.emplace(asciiUpper(blocks[b].name), b);
    const TTypeResolver types(userStructs);
    for (std::size_t k = 0; k < total; ++k) {
        if (fStructure.kinds[k] != TPanelKind::Values) continue;
        const std::string_view type = fPanels[k]->dataType;
        const auto block = byName.find(asciiUpper(type));
        if (block == byName.end()) continue;
        const TResolvedType resolved = types.resolve(type);
        if (resolved.userStruct) {
            fFaults.emplace(k, std::string(limit_texts::kStructAndBlock));
            continue;
        }
        // A type the resolver knows wins over a block of the same name.
        if (resolved.interpreter != &unknownInterpreter) continue;
        fStructure.kinds[k] = TPanelKind::Block;
        fReads[k] = block->second;
        // The next element starts where the size says, before the end of
        // a head that read past it: readings then leave the file's order.
        if (!fPanels[k]->size.empty()) fStructure.hasJumps = true;
    }
}

// The text belongs to the program and lives only as long as it does.
const std::string* TFormatProgram::fault(std::size_t k) const
{
    if (fFaults.empty()) return nullptr;
    const auto found = fFaults.find(k);
    return found == fFaults.end() ? nullptr : &found->second;
}

}  // namespace tessary
