#pragma once
// A column of a run of records in which almost no reading has lines: a few
// readings hold sections, the many between them read nothing. It counts
// what it is asked, so that a test sees whether a path steps through the
// readings without lines one by one.

#include <algorithm>
#include <cstddef>
#include <map>

#include "layout/laid_out_readings.h"

namespace tessary::test {

class TSparseReadings final : public TLaidOutReadings {
public:
    // count readings; those in lined have their section, the others none.
    TSparseReadings(std::size_t count, std::map<std::size_t, TSection> lined)
        : fCount(count)
        , fLined(std::move(lined))
    {
        for (auto& [k, section] : fLined) {
            section.calcHeight();
            TPanelPlan& plan = fPlans[k];
            plan.count = section.elementCount();
            plan.panel = k;
        }
    }

    [[nodiscard]] std::size_t size() const override { return fCount; }
    [[nodiscard]] const TPanelPlan& reading(std::size_t k) const override
    {
        ++fAsked;
        static const TPanelPlan kNone;
        const auto found = fPlans.find(k);
        return found == fPlans.end() ? kNone : found->second;
    }
    [[nodiscard]] const TSection& section(std::size_t k) const override
    {
        ++fAsked;
        const auto found = fLined.find(k);
        return found == fLined.end() ? noSection() : found->second;
    }
    [[nodiscard]] TReadingTotals before(std::size_t k) const override
    {
        TReadingTotals sum;
        for (const auto& [n, section] : fLined)
            if (n < k) sum += totalsOf(fPlans.at(n), section);
        return sum;
    }
    [[nodiscard]] std::size_t readingAtLine(std::int64_t line) const override
    {
        std::int64_t start = 0;
        for (const auto& [n, section] : fLined) {
            start += std::max<std::int64_t>(section.LinesCount(), 0);
            if (line < start) return n;
        }
        return fCount;
    }
    [[nodiscard]] std::size_t readingHolding(std::uint64_t) const override { return fCount; }

    // Readings and sections asked for so far.
    [[nodiscard]] std::size_t asked() const { return fAsked; }

private:
    std::size_t fCount;
    std::map<std::size_t, TSection> fLined;
    std::map<std::size_t, TPanelPlan> fPlans;
    mutable std::size_t fAsked = 0;
};

}  // namespace tessary::test
