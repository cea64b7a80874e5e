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
    const auto at = result.find("%1");
    if (at != std::string::npos) result.replace(at, 2, std::to_string(panelIndex + 1));
    return result;
}

}  // namespace

std::uint64_t structEntryOffset(std::span<const TTypeIndex> entries, std::size_t entry)
{
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < entry && i < entries.size(); ++i) offset += typeSizes.at(entries[i]);
    return offset;
}

std::optional<TTypeIndex> panelPrimitiveType(const TPanelPlan& panel)
{
    const TInterpreter* first = typeInterpreters.data();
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
    const TPanelPlan& panel = plan.panels[panelIndex];
    if (isStructPanel(panel)) {
        const auto entries =
            panel.structEntries ? std::span<const TTypeIndex>(*panel.structEntries) : std::span<const TTypeIndex>{};
        if (entries.empty()) return withNumber(plot_texts::kEmptyStruct, panelIndex);
        if (numericEntries(entries).empty()) return withNumber(plot_texts::kNoNumericEntry, panelIndex);
    } else {
        const auto type = panelPrimitiveType(panel);
        if (!type || !isPlotType(*type)) return withNumber(plot_texts::kUnknownType, panelIndex);
    }
    if (panel.count <= 0) return withNumber(plot_texts::kNoElements, panelIndex);
    return {};
}

std::optional<std::size_t> firstNumericPanel(const TRunPlan& plan, std::int64_t fromSection)
{
    const auto n = plan.panels.size();
    const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(fromSection, 0, static_cast<std::int64_t>(n)));
    for (std::size_t i = from; i < n; ++i)
        if (plotUnavailableReason(plan, i).empty()) return i;
    for (std::size_t i = from; i-- > 0;)
        if (plotUnavailableReason(plan, i).empty()) return i;
    return std::nullopt;
}

TPlotSeries panelSeries(const TPanelPlan& panel, std::shared_ptr<const TByteSource> source, std::size_t entry,
                        TByteOrder order)
{
    TPlotSeries series;
    series.source = std::move(source);
    series.start = panel.start;
    series.elementSize = panel.elementSize;
    series.count = panel.count;
    series.order = order;
    if (isStructPanel(panel) && panel.structEntries) {
        const auto& entries = *panel.structEntries;
        series.type = entries.at(entry);
        series.entryOffset = structEntryOffset(entries, entry);
    } else if (const auto type = panelPrimitiveType(panel)) {
        series.type = *type;
    }
    return series;
}

}  // namespace tessary
