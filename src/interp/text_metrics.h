#pragma once

#include <cstdint>
#include <string_view>

namespace tessary {

// Measures text as the display paints it (the display image's font).
class TTextMetrics {
public:
    virtual ~TTextMetrics() = default;
    // Width in pixels of text (UTF-8).
    [[nodiscard]] virtual std::int32_t TextWidth(std::string_view text) const = 0;
};

}  // namespace tessary
