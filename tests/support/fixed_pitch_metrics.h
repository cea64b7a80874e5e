#pragma once
// Text metrics in which every character is the same number of pixels wide,
// so every width in a test is an exact, known number.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/text_metrics.h"

namespace tessary::test {

class TFixedPitchMetrics final : public TTextMetrics {
public:
    // record: remember every text measured, in measured.
    explicit TFixedPitchMetrics(std::int32_t pitch, bool record = true)
        : fPitch(pitch)
        , fRecord(record)
    {}
    [[nodiscard]] std::int32_t TextWidth(std::string_view text) const override
    {
        if (fRecord) measured.emplace_back(text);
        return fPitch * static_cast<std::int32_t>(text.size());
    }
    mutable std::vector<std::string> measured;

private:
    std::int32_t fPitch;
    bool fRecord;
};

}  // namespace tessary::test
