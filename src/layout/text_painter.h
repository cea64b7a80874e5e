#pragma once

#include <cstdint>
#include <string_view>

namespace tessary {

// Paints text onto the display image.
class TTextPainter {
public:
    virtual ~TTextPainter() = default;
    // Draws text (UTF-8) with its top-left corner at (x, y).
    virtual void TextOut(std::int64_t x, std::int64_t y, std::string_view text) = 0;
};

}  // namespace tessary
