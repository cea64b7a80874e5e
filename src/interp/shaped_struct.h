#pragma once
// The struct interpreter's work for structs whose entries have shapes:
// texts, bit fields, numbers in their own byte order.

#include <cstdint>
#include <string>
#include <vector>

#include "interp/interpreters.h"

namespace tessary {

void shapedStructReadText(TReadCursor& stream, const TInterpContext& context, std::string& text);
[[nodiscard]] std::int32_t shapedStructMaxWidth(const TTextMetrics& canvas, const TInterpContext& context);
[[nodiscard]] std::uint64_t shapedStructSize(const TInterpContext& context);
void shapedStructReadValues(TReadCursor& stream, const TInterpContext& context, std::vector<TValue>& values);
// The text of entry `entry` (from 0) alone, of the element at the stream's position.
void shapedEntryReadText(TReadCursor& stream, const TInterpContext& context, std::size_t entry, std::string& text);

}  // namespace tessary
