#pragma once
// What the value inspector says of one element: where it lies, its bytes in
// file order and its value in every display format (a struct: each entry's
// place and value).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interp/byte_source.h"
#include "interp/number_text.h"
#include "run/format.h"
#include "run/run_plan.h"

namespace tessary {

// "0A FF 00": the element's bytes as the file holds them; bytes past the end
// of the file are left out.
[[nodiscard]] std::string rawBytesText(const TByteSource& file, std::uint64_t offset, std::uint64_t size);
// The same appended to out, with bytes a scratch buffer the caller keeps, so
// that a copy of a million elements allocates nothing per element.
void appendRawBytesText(std::string& out, const TByteSource& file, std::uint64_t offset, std::uint64_t size,
                        std::vector<std::uint8_t>& bytes);

// The text the display shows for the element.
[[nodiscard]] std::string elementText(const TPanelPlan& panel, const TByteSource& file, std::int64_t element);

// How much the inspector may say of one element so that its text fits the
// screen: at most maxEntries lines for a struct's entries and maxBytes bytes
// on the bytes line; what is left out is counted ("\u2026 250 more").
struct TDescribeLimits {
    std::size_t maxEntries = SIZE_MAX;
    std::size_t maxBytes = 4096;
    // The longest line of text that fits the screen.
    std::size_t maxLineChars = SIZE_MAX;
};

// Lines of the inspector's tooltip for element `element` of panel k. The
// panel, the element's index, offset and bytes come first whatever the limits.
// where, when not empty, names the reading in place of "Panel 3" ("Panel 1 ›
// Chunk 0 › panel 2", inside blocks).
[[nodiscard]] std::string describeElement(const TPanelPlan& panel, const TPanelFormat& format, std::size_t k,
                                          std::int64_t element, const std::shared_ptr<const TByteSource>& file,
                                          const TDescribeLimits& limits = {}, std::string_view where = {});

// How a limit expression names a value: panel k (from 0) shows as k + 1,
// element 0 is left out, entry (from 1) follows a dot; 0 names no entry.
// (1, 0, 0) -> "@2", (1, 17, 0) -> "@2[17]", (2, 17, 5) -> "@3[17].5".
[[nodiscard]] std::string elementReference(std::size_t k, std::int64_t element, std::size_t entry = 0);

// "0x1A (26)"
[[nodiscard]] std::string offsetText(std::uint64_t offset);

// A byte offset as typed: decimal, or hexadecimal after "0x", "0X" or "$";
// spaces around it are ignored. Nothing for any other text or one past 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parseOffset(std::string_view text);

// 1536 -> "1.5 KiB"; under 1 KiB in bytes ("512 bytes").
[[nodiscard]] std::string humanSize(std::uint64_t bytes);

}  // namespace tessary
