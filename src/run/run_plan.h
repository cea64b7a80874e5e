#pragma once
// Planning the interpretation run: where each panel of the format starts and
// how many elements it reads.
//
// Every element of a panel takes the same number of bytes, so the run needs
// no reading to know a panel's element count: it plans each panel from its
// start offset, the bytes left and its limit.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interp/interpreters.h"
#include "run/format.h"

namespace tessary {

// What one panel reads: count elements of elementSize bytes from start.
// The last element may run past the end of the file; its missing bytes read
// as zeros.
struct TPanelPlan {
    const TInterpreter* interpreter = nullptr;
    TDisplayFormat displayFormat = dfBase10;
    std::string decimalSeparator;
    TByteOrder byteOrder = TByteOrder::Little;
    // A copy of the struct's entries as they were when the run read them.
    std::shared_ptr<const std::vector<TTypeIndex>> structEntries;
    std::uint64_t start = 0;
    std::uint64_t elementSize = 1;
    std::int64_t count = 0;

    [[nodiscard]] TInterpContext context() const;
    // Where element i starts in the file.
    [[nodiscard]] std::uint64_t elementOffset(std::int64_t i) const
    {
        return start + static_cast<std::uint64_t>(i) * elementSize;
    }
};

struct TRunPlan {
    std::vector<TPanelPlan> panels;  // fewer than the format's panels after an early end
    bool limitNotReached = false;    // "Reached end of file but not the requested limit" is due
};

struct TRunSettings {
    TDisplayFormat displayFormat = dfBase10;
    std::string decimalSeparator = ".";
    TByteOrder byteOrder = TByteOrder::Little;
};

[[nodiscard]] TRunPlan planRun(std::uint64_t fileSize, std::span<const TPanelFormat> format,
                               const TUserStructs& userStructs, const TRunSettings& settings);

}  // namespace tessary
