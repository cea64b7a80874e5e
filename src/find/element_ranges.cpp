#include "find/element_ranges.h"

#include <algorithm>

#include "interp/interpreters.h"

namespace tessary {

std::vector<TFindRange> elementRanges(const TRunPlan& plan, TTypeIndex type, std::uint64_t size)
{
    std::vector<TFindRange> ranges;
    for (const TPanelPlan& panel : plan.panels) addElementRange(ranges, panel, type, size);
    return ranges;
}

void addElementRange(std::vector<TFindRange>& ranges, const TPanelPlan& panel, TTypeIndex type, std::uint64_t size)
{
    const std::uint64_t elementSize = kTypeTable[type].size;
    if (size < elementSize || panel.skip || panel.count <= 0 || panel.interpreter != &typeInterpreters[type]) return;
    // The last start at which a whole element fits, + 1.
    const std::uint64_t limit = size - elementSize + 1;
    const std::uint64_t end = std::min(panel.elementOffset(panel.count - 1) + 1, limit);
    if (panel.start >= end) return;
    // A reading that goes on where the last one stopped (a record's fields
    // of one type, one after another) extends its range: one range each
    // would cost the search a step per reading.
    if (!ranges.empty()) {
        TFindRange& last = ranges.back();
        if (last.stride == elementSize && last.end > last.begin &&
            panel.start == last.begin + (last.end - 1 - last.begin) / elementSize * elementSize + elementSize) {
            last.end = end;
            return;
        }
    }
    ranges.push_back({panel.start, end, elementSize});
}

}  // namespace tessary
