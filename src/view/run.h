#pragma once
// The interpretation run: applies the format (panels in order) to the file.
//
// Every element of a panel takes the same number of bytes and reserves the
// same width, so the run needs no reading to know a panel's element count:
// it plans each panel from its start offset, the bytes left and its limit,
// and the sections make the texts of the elements they paint on demand.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interp/byte_source.h"
#include "interp/interpreters.h"
#include "interp/text_metrics.h"
#include "structs/catalog.h"
#include "view/section.h"

namespace tessary {

struct TPanelFormat {
    std::string dataType;
    std::string limit;
};

// What a new window starts with: one unsigned 32-bit count, then every byte.
inline const std::vector<TPanelFormat> kDefaultFormat = {{"uInt32", "1"}, {"uInt8", "EOF"}};

// What one panel reads: count elements of elementSize bytes from start.
// The last element may run past the end of the file; its missing bytes read
// as zeros.
struct TPanelPlan {
    const TInterpreter* interpreter = nullptr;
    TDisplayFormat displayFormat = dfBase10;
    std::string decimalSeparator;
    // A copy of the struct's entries as they were when the run read them.
    std::shared_ptr<const std::vector<TTypeIndex>> structEntries;
    std::uint64_t start = 0;
    std::uint64_t elementSize = 1;
    std::int64_t count = 0;

    [[nodiscard]] TInterpContext context() const;
};

struct TRunPlan {
    std::vector<TPanelPlan> panels;  // fewer than the format's panels after an early end
    bool limitNotReached = false;    // "Reached end of file but not the requested limit" is due
};

struct TRunSettings {
    TDisplayFormat displayFormat = dfBase10;
    std::string decimalSeparator = ".";
};

[[nodiscard]] TRunPlan planRun(std::uint64_t fileSize, std::span<const TPanelFormat> format,
                               const TUserStructs& userStructs, const TRunSettings& settings);

// One section per planned panel, laid out for width, whose texts read through
// file on demand (the section keeps its own handle on it).
[[nodiscard]] std::vector<TSection> buildSections(const TRunPlan& plan,
                                                  std::shared_ptr<const TByteSource> file,
                                                  const TTextMetrics& metrics, TTextPainter* canvas,
                                                  std::int32_t width);

}  // namespace tessary
