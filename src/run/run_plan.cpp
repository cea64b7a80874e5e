/*
 * Collects a planner's readings into one plan and holds the helpers around it: the wording of
 * limit errors, the cache of parsed limits, and the context an interpreter gets from a reading.
 * Planning pulls one reading at a time until the planner ends or the requested number is reached,
 * and only then asks for the planner's flags and error.
 */
#include "run/run_plan.h"

#include <algorithm>

#include "run/limit_texts.h"
#include "run/run_planner.h"

namespace tessary {

std::string TPlanLimitError::text(std::string_view limit) const
{
    using namespace limit_texts;
    std::string text = path;
    if (record >= 0) {
        text += kLimitErrorRecord;
        text += std::to_string(record);
        text += kLimitErrorRecordPanel;
    } else {
        text += kLimitErrorPanel;
    }
    // number counts from 1 and is 0 when unset; panel counts from 0, so panel 2 without a number
    // prints 3.
    text += std::to_string(number != 0 ? number : panel + 1);
    if (structure) {
        text += kLimitErrorStructure;
    } else {
        text += size ? kLimitErrorSize : kLimitErrorLimit;
        text += limit;
        text += kLimitErrorMessage;
    }
    text += error.text();
    return text;
}

const TLimitExpression::TParsed& TLimitCache::parsed(std::size_t panel, std::string_view text)
{
    // The index need not be a panel: the planner adds the program's size to it for a block's size
    // text. Growing may move the entries, so a returned reference holds only until a later call
    // grows the table or replaces that entry.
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
    if (entryShapes) context.entryShapes = *entryShapes;
    // A borrowed pointer: the layout must outlive the context.
    context.structLayout = structLayout.get();
    context.bitsFromLeast = bitsFromLeast;
    // The element's size includes the NUL that was found: 6 bytes with a NUL are 5 of text.
    context.textBytes = elementSize - (textZ && terminated ? 1 : 0);
    context.textUnterminated = textZ && !terminated;
    return context;
}

bool namesEntries(std::span<const TPanelPlan> readings)
{
    for (const TPanelPlan& plan : readings)
        if (plan.entryShapes)
            for (const TEntryShape& shape : *plan.entryShapes)
                if (!shape.name.empty()) return true;
    return false;
}

TRunPlan planRun(const TByteSource& file, std::span<const TPanelFormat> format, const TUserStructs& userStructs,
                 const TRunSettings& settings, TLimitCache* cache, std::size_t maxReadings,
                 std::span<const TBlockFormat> blocks)
{
    TRunPlan run;
    TRunPlanner planner(file, format, userStructs, settings, cache, blocks);
    while (std::optional<TPanelPlan> panel = planner.next()) {
        run.panels.push_back(std::move(*panel));
        // Cut only when another reading would follow.
        if (run.panels.size() >= maxReadings) {
            // The state is taken before the probe below, because next() moves the planner on. With
            // a maximum of 2, the third reading is planned and dropped, and the saved state still
            // stands before it.
            auto state = std::make_shared<const TPlannerState>(planner.state());
            run.cut = planner.next().has_value();
            if (run.cut) run.cutState = std::move(state);
            break;
        }
    }
    // Asked after the probe, so these also tell of an end or a failed limit that the probe met.
    run.limitNotReached = planner.limitNotReached();
    run.limitError = planner.limitError();
    return run;
}

}  // namespace tessary
