#include "run/run_plan.h"

#include <algorithm>

#include "run/limit.h"
#include "run/resolve_type.h"

namespace tessary {

TInterpContext TPanelPlan::context() const
{
    TInterpContext context;
    context.displayFormat = displayFormat;
    context.decimalSeparator = decimalSeparator;
    context.byteOrder = byteOrder;
    if (structEntries) context.currentStruct = *structEntries;
    return context;
}

TRunPlan planRun(std::uint64_t fileSize, std::span<const TPanelFormat> format, const TUserStructs& userStructs,
                 const TRunSettings& settings)
{
    TRunPlan run;
    std::uint64_t position = 0;
    const TTypeResolver types(userStructs);
    for (const TPanelFormat& panel : format) {
        const TLimit limit = readLimit(panel.limit);
        const TResolvedType type = types.resolve(panel.dataType);
        TPanelPlan plan;
        plan.interpreter = type.interpreter;
        plan.displayFormat = settings.displayFormat;
        plan.decimalSeparator = settings.decimalSeparator;
        plan.byteOrder = settings.byteOrder;
        if (type.userStruct)
            plan.structEntries = std::make_shared<const std::vector<TTypeIndex>>(type.userStruct->Value);
        plan.start = position;
        plan.elementSize = plan.interpreter->elementSize(plan.context());

        // Elements that start before the end of the file, the last possibly short.
        const std::uint64_t left = fileSize - position;
        const std::uint64_t available = left / plan.elementSize + (left % plan.elementSize != 0);
        const std::uint64_t wanted = limit.untilEnd ? available : static_cast<std::uint64_t>(limit.count);
        const std::uint64_t count = std::min(available, wanted);
        plan.count = static_cast<std::int64_t>(count);
        position = count == available ? fileSize : position + count * plan.elementSize;
        run.panels.push_back(std::move(plan));

        if (!limit.untilEnd && count < static_cast<std::uint64_t>(limit.count)) {
            run.limitNotReached = true;
            break;
        }
    }
    return run;
}

}  // namespace tessary
