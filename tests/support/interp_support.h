#pragma once
// Helpers for interpreter tests: byte streams from literals and a
// fixed-pitch text metric.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interp/interpreters.h"
#include "interp/read_cursor.h"
#include "support/fixed_pitch_metrics.h"

namespace tessary::test {

// "CD CC CC 3D" -> bytes; spaces are ignored.
inline std::vector<std::uint8_t> bytesFromHex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A file of size bytes that delivers none of them: for plans that need its
// size alone.
inline TSizedSource sizeOnly(std::uint64_t size)
{
    return TSizedSource(std::make_shared<TMemorySource>(std::vector<std::uint8_t>{}), size);
}

inline TReadCursor streamOf(std::vector<std::uint8_t> bytes)
{
    return TReadCursor(std::make_shared<TMemorySource>(std::move(bytes)));
}

struct TReadResult {
    std::string text;
    std::uint64_t consumed;
};

// One readText call over bytes, starting from text.
inline TReadResult readOne(const TInterpreter& interpreter, std::vector<std::uint8_t> bytes,
                           const TInterpContext& context, std::string text = {})
{
    TReadCursor stream = streamOf(std::move(bytes));
    interpreter.readText(stream, context, text);
    return {text, stream.Position()};
}

inline TInterpContext contextFor(TDisplayFormat format, std::string separator = ".",
                                 TByteOrder byteOrder = TByteOrder::Little)
{
    TInterpContext context;
    context.displayFormat = format;
    context.decimalSeparator = std::move(separator);
    context.byteOrder = byteOrder;
    return context;
}

inline TInterpContext bigEndian(TDisplayFormat format, std::string separator = ".")
{
    return contextFor(format, std::move(separator), TByteOrder::Big);
}

// The same bytes back to front: one element's bytes in the other byte order.
inline std::vector<std::uint8_t> reversed(std::vector<std::uint8_t> bytes)
{
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

}  // namespace tessary::test
