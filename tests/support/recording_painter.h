#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "layout/text_painter.h"

namespace tessary::test {

struct TTextCall {
    std::int64_t x, y;
    std::string text;
    bool operator==(const TTextCall&) const = default;
    // For a failed comparison: "(x, y) text".
    friend std::ostream& operator<<(std::ostream& out, const TTextCall& call)
    {
        return out << '(' << call.x << ", " << call.y << ") " << call.text;
    }
};

// Remembers every text drawn, in order.
class TRecordingPainter final : public TTextPainter {
public:
    void TextOut(std::int64_t x, std::int64_t y, std::string_view text) override
    {
        // The view may not outlive the call, so its text is copied.
        calls.push_back({x, y, std::string(text)});
    }
    std::vector<TTextCall> calls;
};

}  // namespace tessary::test
