/*
 * Writes the texts that say where a reading is, from its plan, the format's program and a chain of
 * path elements that leads from inner to outer and is turned round before printing. The full place
 * is the path's text with the reading's own panel appended; the short label walks the same chain
 * itself and leaves out the block panels. Panels are counted from 0 but printed from 1, while
 * records and elements are printed as counted.
 */
#include "run/reading_path.h"

#include <algorithm>
#include <vector>

#include "run/limit_texts.h"

namespace tessary {

namespace {

void appendStep(std::string& text, const TFormatProgram& program, std::size_t panel, std::int64_t record)
{
    text += limit_texts::kPanel;
    text += std::to_string(program.localIndex(panel) + 1);
    if (record >= 0) {
        text += ", record ";
        text += std::to_string(record);
    }
}

// The elements around a reading, outer first.
std::vector<const TReadingPath*> outerFirst(const TReadingPath* path)
{
    std::vector<const TReadingPath*> steps;
    for (; path; path = path->parent.get()) steps.push_back(path);
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// A path of another format's run names nothing here.
bool readsBlock(const TFormatProgram& program, std::size_t panel)
{
    // The range check comes first, so that blockRead is asked only about a panel the program
    // holds.
    return panel < program.size() && program.blockRead(panel) < program.blockCount();
}

}  // namespace

std::string pathText(const TFormatProgram& program, const TReadingPath* path)
{
    std::string text;
    for (const TReadingPath* step : outerFirst(path)) {
        // One step that reads no block drops the whole text, so half a path is never returned.
        if (!readsBlock(program, step->panel)) return {};
        if (!text.empty()) text += limit_texts::kPathStep;
        appendStep(text, program, step->panel, step->record);
        text += limit_texts::kPathStep;
        text += program.blockName(program.blockRead(step->panel));
        text += ' ';
        text += std::to_string(step->element);
    }
    return text;
}

std::string readingPlace(const TFormatProgram& program, const TPanelPlan& plan)
{
    std::string text = pathText(program, plan.path.get());
    // A leftover's panel is the block panel, which the last step of the path has named already.
    if (plan.leftover || plan.panel >= program.size()) return text;
    if (!text.empty()) text += limit_texts::kPathStep;
    appendStep(text, program, plan.panel, plan.record);
    return text;
}

std::string readingLabel(const TFormatProgram& program, const TPanelPlan& plan)
{
    std::string text;
    for (const TReadingPath* step : outerFirst(plan.path.get())) {
        if (!readsBlock(program, step->panel)) return {};
        if (!text.empty()) text += limit_texts::kPathStep;
        text += program.blockName(program.blockRead(step->panel));
        text += ' ';
        text += std::to_string(step->element);
    }
    if (plan.leftover || plan.panel >= program.size()) return text;
    if (!text.empty()) text += limit_texts::kPathStep;
    // Index 3 in its level, read in record 5, gives "#4 r5".
    text += '#';
    text += std::to_string(program.localIndex(plan.panel) + 1);
    if (plan.record >= 0) {
        text += " r";
        text += std::to_string(plan.record);
    }
    return text;
}

std::string overrunText(const TPanelPlan& plan)
{
    // Without an overrun the field holds the largest size_t, and adding 1 would wrap to panel 0.
    if (!plan.leftover || !plan.overran()) return {};
    return std::string(limit_texts::kPanel) + std::to_string(plan.overrun + 1) +
           std::string(limit_texts::kPassesElement);
}

}  // namespace tessary
