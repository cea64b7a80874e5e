#pragma once
// The values a limit expression refers to, read from the file where the
// plan so far puts them.

#include <cstdint>

#include "interp/byte_source.h"
#include "run/limit_expression.h"
#include "run/run_plan.h"

namespace tessary {

class TPlanValues final : public TLimitValues {
public:
    // For the limit of panel `panel` (from 0), which starts at position,
    // with the panels before it planned in run.
    TPlanValues(const TByteSource& file, const TRunPlan& run, std::size_t panel, std::uint64_t position,
                TByteOrder byteOrder)
        : fFile(file)
        , fRun(run)
        , fPanel(panel)
        , fPosition(position)
        , fByteOrder(byteOrder)
    {}

    // Reads the one value's bytes; nothing else.
    [[nodiscard]] TLimitValue value(const TLimitReference& reference) const override;
    [[nodiscard]] std::int64_t position() const override { return static_cast<std::int64_t>(fPosition); }
    [[nodiscard]] std::int64_t fileSize() const override { return static_cast<std::int64_t>(fFile.size()); }

private:
    const TByteSource& fFile;
    const TRunPlan& fRun;
    std::size_t fPanel;
    std::uint64_t fPosition;
    TByteOrder fByteOrder;
};

// Whether a limit may refer to a value of type: the integers, not the floats.
[[nodiscard]] bool isIntegerType(TTypeIndex type);

}  // namespace tessary
