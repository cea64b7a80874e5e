/*
 * Turns a planned panel into the series a plot reads, and picks or rejects panels.
 * plotUnavailableReason is the shared test: its empty string means plottable, and
 * firstNumericPanel searches by it. For a panel inside a record, recordSegments collects its
 * readings through addRecordSegment, and panelSeries joins them into one run of indices; segmentOf
 * then finds the reading that holds an index. The segments must stay in rising order of first.
 */
#include "plot/plot_series.h"

#include <algorithm>
#include <string_view>

#include "plot/plot_texts.h"
#include "plot/plot_value.h"

namespace tessary {

namespace {

std::string withNumber(std::string_view text, std::size_t panelIndex)
{
    std::string result(text);
    // panelIndex counts from 0 and the text from 1; only the first %1 is replaced, and a text
    // without one stays as it is.
    const auto at = result.find("%1");
    if (at != std::string::npos) result.replace(at, 2, std::to_string(panelIndex + 1));
    return result;
}

}  // namespace

std::uint64_t structEntryOffset(std::span<const TTypeIndex> entries, std::size_t entry)
{
    std::uint64_t offset = 0;
    // Entries are packed without padding: after entries of 1 and 4 bytes the third starts at 5. An
    // entry past the end gives the sum of all sizes.
    for (std::size_t i = 0; i < entry && i < entries.size(); ++i) offset += typeSizes.at(entries[i]);
    return offset;
}

std::optional<TTypeIndex> panelPrimitiveType(const TPanelPlan& panel)
{
    const TInterpreter* first = typeInterpreters.data();
    // The type is the interpreter's position in typeInterpreters, so a pointer outside that array
    // has none.
    if (panel.interpreter < first || panel.interpreter >= first + typeInterpreters.size()) return std::nullopt;
    return static_cast<TTypeIndex>(panel.interpreter - first);
}

bool isStructPanel(const TPanelPlan& panel) { return panel.interpreter == &structInterpreter; }

std::vector<std::size_t> numericEntries(std::span<const TTypeIndex> entries)
{
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (isPlotType(entries[i])) result.push_back(i);
    return result;
}

std::string plotUnavailableReason(const TRunPlan& plan, std::size_t panelIndex)
{
    if (panelIndex >= plan.panels.size()) return withNumber(plot_texts::kNoPanel, panelIndex);
    return plotUnavailableReason(plan.panels[panelIndex]);
}

std::string plotUnavailableReason(const TPanelPlan& panel)
{
    // Named as the window names it: the format's panel, whatever record.
    const std::size_t number = panel.panel;
    if (isStructPanel(panel)) {
        const auto entries =
            panel.structEntries ? std::span<const TTypeIndex>(*panel.structEntries) : std::span<const TTypeIndex>{};
        if (entries.empty()) return withNumber(plot_texts::kEmptyStruct, number);
        if (numericEntries(entries).empty()) return withNumber(plot_texts::kNoNumericEntry, number);
    } else {
        const auto type = panelPrimitiveType(panel);
        if (!type || !isPlotType(*type)) return withNumber(plot_texts::kUnknownType, number);
    }
    // Inside a record, the other records' readings may hold elements.
    if (panel.count <= 0 && panel.record < 0) return withNumber(plot_texts::kNoElements, number);
    return {};
}

std::optional<std::size_t> firstNumericPanel(const TRunPlan& plan, std::int64_t fromSection)
{
    const auto n = plan.panels.size();
    const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(fromSection, 0, static_cast<std::int64_t>(n)));
    return firstNumericPanel(
        n, [&](std::size_t i) -> const TPanelPlan& { return plan.panels[i]; }, from);
}

std::optional<std::size_t> firstNumericPanel(std::size_t readings,
                                             const std::function<const TPanelPlan&(std::size_t)>& readingAt,
                                             std::size_t fromSection)
{
    const std::size_t from = std::min(fromSection, readings);
    for (std::size_t i = from; i < readings; ++i)
        if (plotUnavailableReason(readingAt(i)).empty()) return i;
    // i is tested before it is lowered, so the unsigned index stops at 0: from 3 of 5 readings the
    // order is 3, 4, 2, 1, 0.
    for (std::size_t i = from; i-- > 0;)
        if (plotUnavailableReason(readingAt(i)).empty()) return i;
    return std::nullopt;
}

const TPlotSegment& TPlotSeries::segmentOf(std::int64_t index) const
{
    // upper_bound finds the first segment starting past index, and the one before it holds index:
    // with firsts 0, 10 and 25, index 12 gives the one at 10. Callers make sure segments is not
    // empty.
    const auto after = std::upper_bound(segments.begin(), segments.end(), index,
                                        [](std::int64_t i, const TPlotSegment& segment) { return i < segment.first; });
    return after == segments.begin() ? segments.front() : *std::prev(after);
}

std::vector<TPlotSegment> recordSegments(const TRunPlan& plan, std::size_t reading)
{
    std::vector<TPlotSegment> segments;
    if (reading >= plan.panels.size() || plan.panels[reading].record < 0) return segments;
    const std::size_t panel = plan.panels[reading].panel;
    for (const TPanelPlan& other : plan.panels) addRecordSegment(segments, panel, other);
    return segments;
}

void addRecordSegment(std::vector<TPlotSegment>& segments, std::size_t panel, const TPanelPlan& other)
{
    if (other.panel != panel || other.count <= 0) return;
    // Indices run on from the last segment, so readings of 10, 15 and 5 elements start at 0, 10
    // and 25. Leaving out empty readings keeps the firsts strictly rising.
    const std::int64_t first = segments.empty() ? 0 : segments.back().first + segments.back().count;
    segments.push_back({first, other.start, other.count});
}

TPlotSeries panelSeries(const TPanelPlan& panel, std::shared_ptr<const TByteSource> source, std::size_t entry,
                        TByteOrder order, std::span<const TPlotSegment> segments)
{
    TPlotSeries series;
    series.source = std::move(source);
    series.start = panel.start;
    series.elementSize = panel.elementSize;
    series.count = panel.count;
    series.order = order;
    // Segments replace the panel's own start and count; the element size still comes from the
    // panel, so they must be readings of that same panel.
    if (!segments.empty()) {
        series.segments.assign(segments.begin(), segments.end());
        series.start = segments.front().start;
        series.count = segments.back().first + segments.back().count;
    }
    if (isStructPanel(panel) && panel.structEntries) {
        const auto& entries = *panel.structEntries;
        series.type = entries.at(entry);
        series.entryOffset = structEntryOffset(entries, entry);
    } else if (const auto type = panelPrimitiveType(panel)) {
        series.type = *type;
    }
    // A panel without a primitive type leaves the default tiUInt8, so ask plotUnavailableReason
    // before reading the series.
    return series;
}

}  // namespace tessary
