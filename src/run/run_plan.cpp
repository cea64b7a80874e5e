#include "run/run_plan.h"

#include <algorithm>

#include "run/limit.h"
#include "run/limit_texts.h"
#include "run/plan_values.h"
#include "run/resolve_type.h"

namespace tessary {

namespace {

// A panel's limit as the plan needs it: until the end, a count, or why
// there is none.
struct TPanelLimit {
    bool untilEnd = false;
    std::uint64_t count = 0;
    std::optional<TLimitError> error;
};

TPanelLimit panelLimit(std::size_t panel, std::string_view text, bool skip, const TLimitValues& values,
                       TLimitCache* cache)
{
    if (!isLimitExpression(text)) {
        const TLimit limit = readLimit(text);
        return {limit.untilEnd, static_cast<std::uint64_t>(limit.count), std::nullopt};
    }
    std::optional<TLimitExpression::TParsed> own;
    if (!cache) own = TLimitExpression::parse(text);
    const TLimitExpression::TParsed& parsed = cache ? cache->parsed(panel, text) : *own;
    if (!parsed.expression) return {false, 0, parsed.error};
    const TLimitValue value =
        skip ? expressionSkip(*parsed.expression, values) : expressionCount(*parsed.expression, values);
    if (!value.ok()) return {false, 0, value.error};
    return {false, static_cast<std::uint64_t>(value.value), std::nullopt};
}

}  // namespace

std::string TPlanLimitError::text(std::string_view limit) const
{
    using namespace limit_texts;
    std::string text(kLimitErrorPanel);
    text += std::to_string(panel + 1);
    text += kLimitErrorLimit;
    text += limit;
    text += kLimitErrorMessage;
    text += error.text();
    return text;
}

const TLimitExpression::TParsed& TLimitCache::parsed(std::size_t panel, std::string_view text)
{
    if (panel >= fByPanel.size()) fByPanel.resize(panel + 1);
    std::optional<TEntry>& entry = fByPanel[panel];
    if (!entry || entry->text != text) entry = TEntry{std::string(text), TLimitExpression::parse(text)};
    return entry->parsed;
}

TInterpContext TPanelPlan::context() const
{
    TInterpContext context;
    context.displayFormat = displayFormat;
    context.decimalSeparator = decimalSeparator;
    context.byteOrder = byteOrder;
    if (structEntries) context.currentStruct = *structEntries;
    return context;
}

TRunPlan planRun(const TByteSource& file, std::span<const TPanelFormat> format, const TUserStructs& userStructs,
                 const TRunSettings& settings, TLimitCache* cache)
{
    TRunPlan run;
    const std::uint64_t fileSize = file.size();
    std::uint64_t position = 0;
    const TTypeResolver types(userStructs);
    TPlanReads reads(file);
    for (const TPanelFormat& panel : format) {
        const bool skip = isSkipType(panel.dataType);
        const TPlanValues values(reads, run, run.panels.size(), position, settings.byteOrder);
        const TPanelLimit limit = panelLimit(run.panels.size(), panel.limit, skip, values, cache);
        if (limit.error) {
            run.limitError = TPlanLimitError{run.panels.size(), *limit.error};
            break;
        }
        // A Skip reads as an empty panel of the unknown type would.
        const TResolvedType type = skip ? TResolvedType{&unknownInterpreter, nullptr} : types.resolve(panel.dataType);
        TPanelPlan plan;
        plan.interpreter = type.interpreter;
        plan.displayFormat = settings.displayFormat;
        plan.decimalSeparator = settings.decimalSeparator;
        plan.byteOrder = settings.byteOrder;
        if (type.userStruct)
            plan.structEntries = std::make_shared<const std::vector<TTypeIndex>>(type.userStruct->Value);
        plan.start = position;
        plan.elementSize = plan.interpreter->elementSize(plan.context());

        const std::uint64_t left = fileSize - position;
        if (skip) {
            plan.skip = true;
            plan.skipBytes = limit.untilEnd ? left : std::min(left, limit.count);
            position += plan.skipBytes;
            run.panels.push_back(std::move(plan));
            if (!limit.untilEnd && limit.count > left) {
                run.limitNotReached = true;
                break;
            }
            continue;
        }

        // Elements that start before the end of the file, the last possibly short.
        const std::uint64_t available = left / plan.elementSize + (left % plan.elementSize != 0);
        const std::uint64_t wanted = limit.untilEnd ? available : limit.count;
        const std::uint64_t count = std::min(available, wanted);
        plan.count = static_cast<std::int64_t>(count);
        position = count == available ? fileSize : position + count * plan.elementSize;
        run.panels.push_back(std::move(plan));

        if (!limit.untilEnd && count < limit.count) {
            run.limitNotReached = true;
            break;
        }
    }
    return run;
}

}  // namespace tessary
