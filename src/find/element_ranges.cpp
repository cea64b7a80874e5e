#include "find/element_ranges.h"

#include <algorithm>
#include <set>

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

std::vector<TFindRange> orderedFindRanges(std::vector<TFindRange> ranges, std::size_t maxRanges)
{
    std::erase_if(ranges, [](const TFindRange& r) { return r.end <= r.begin || r.stride == 0; });
    bool ordered = true;
    for (std::size_t k = 1; k < ranges.size() && ordered; ++k) ordered = ranges[k].begin >= ranges[k - 1].end;
    if (ordered) return ranges;

    // Each range as its starts first, first + stride, ... last; those of
    // one stride and alignment joined where they meet or overlap.
    struct TStarts {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::uint64_t stride = 1;
        [[nodiscard]] std::uint64_t firstFrom(std::uint64_t at) const
        {
            return at <= first ? first : first + (at - first + stride - 1) / stride * stride;
        }
    };
    std::vector<TStarts> starts;
    starts.reserve(ranges.size());
    for (const TFindRange& r : ranges)
        starts.push_back({r.begin, r.begin + (r.end - 1 - r.begin) / r.stride * r.stride, r.stride});
    std::sort(starts.begin(), starts.end(), [](const TStarts& a, const TStarts& b) {
        if (a.stride != b.stride) return a.stride < b.stride;
        if (a.first % a.stride != b.first % b.stride) return a.first % a.stride < b.first % b.stride;
        return a.first < b.first;
    });
    std::vector<TStarts> joined;
    for (const TStarts& s : starts) {
        if (!joined.empty()) {
            TStarts& last = joined.back();
            if (last.stride == s.stride && last.first % last.stride == s.first % s.stride &&
                s.first <= last.last + last.stride) {
                last.last = std::max(last.last, s.last);
                continue;
            }
        }
        joined.push_back(s);
    }

    // A sweep over where each begins and ends: a stretch of one of them is
    // one range; where several meet, each start is a range.
    struct TEdge {
        std::uint64_t at;
        bool opens;
        std::size_t which;
    };
    std::vector<TEdge> edges;
    edges.reserve(2 * joined.size());
    for (std::size_t k = 0; k < joined.size(); ++k) {
        edges.push_back({joined[k].first, true, k});
        edges.push_back({joined[k].last + 1, false, k});
    }
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.at < b.at; });
    std::vector<TFindRange> result;
    std::set<std::size_t> open;
    std::vector<std::uint64_t> met;
    for (std::size_t e = 0; e < edges.size() && result.size() < maxRanges;) {
        const std::uint64_t at = edges[e].at;
        for (; e < edges.size() && edges[e].at == at; ++e) {
            if (edges[e].opens) open.insert(edges[e].which);
            else open.erase(edges[e].which);
        }
        if (open.empty() || e == edges.size()) continue;
        const std::uint64_t until = edges[e].at;
        if (open.size() == 1) {
            const TStarts& s = joined[*open.begin()];
            const std::uint64_t from = s.firstFrom(at);
            if (from < until) result.push_back({from, until, s.stride});
            continue;
        }
        met.clear();
        for (const std::size_t k : open)
            for (std::uint64_t p = joined[k].firstFrom(at); p < until && met.size() < maxRanges; p += joined[k].stride)
                met.push_back(p);
        std::sort(met.begin(), met.end());
        met.erase(std::unique(met.begin(), met.end()), met.end());
        for (const std::uint64_t p : met) {
            if (result.size() >= maxRanges) break;
            result.push_back({p, p + 1, 1});
        }
    }
    return result;
}

}  // namespace tessary
