#include "find/element_ranges.h"

#include <algorithm>

#include "interp/interpreters.h"

namespace tessary {

std::vector<TFindRange> elementRanges(const TRunPlan& plan, TTypeIndex type, std::uint64_t size)
{
    const TInterpreter* const interpreter = &typeInterpreters[type];
    const std::uint64_t elementSize = kTypeTable[type].size;
    std::vector<TFindRange> ranges;
    if (size < elementSize) return ranges;
    // The last start at which a whole element fits, + 1.
    const std::uint64_t limit = size - elementSize + 1;
    for (const TPanelPlan& panel : plan.panels) {
        if (panel.skip || panel.count <= 0 || panel.interpreter != interpreter) continue;
        const std::uint64_t end = std::min(panel.elementOffset(panel.count - 1) + 1, limit);
        if (panel.start < end) ranges.push_back({panel.start, end, elementSize});
    }
    return ranges;
}

}  // namespace tessary
