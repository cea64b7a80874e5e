#pragma once
// The records of a format: the panels between a Repeat panel and its
// matching End, read again and again. Blocks nest.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "run/format.h"
#include "run/resolve_type.h"

namespace tessary {

struct TFormatBlocks {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Of each panel, from 0.
    std::vector<TPanelKind> kinds;
    // A Repeat's matching End and an End's Repeat; kNone for other panels.
    std::vector<std::size_t> partner;
    // The first panel whose Repeat or End has no partner, and why; the
    // panels before it form whole blocks.
    std::optional<std::size_t> unmatched;
    std::string unmatchedMessage;
    bool hasRecords = false;
    // An At (or, with blocks, a size) may take readings out of the order of the file.
    bool hasJumps = false;
    // Of each Repeat: its records hold nothing but blocks counted by
    // numbers and Ends without conditions, so however many it reads, they
    // read no byte, plan no reading and fail no limit.
    std::vector<char> readsNothing;
};

[[nodiscard]] TFormatBlocks formatBlocks(std::span<const TPanelFormat> format);

}  // namespace tessary
