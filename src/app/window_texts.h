#pragma once
// The main window's own texts.

namespace tessary::window_texts {

inline constexpr const char* kTitle = "Tessary";
inline constexpr const char* kLoad = "Load";
inline constexpr const char* kBase10 = "Base 10";
inline constexpr const char* kHex = "Hex";
inline constexpr const char* kBinary = "Binary";
inline constexpr const char* kExactBytesNote =
    "Only unsigned types and binary formatting are displaying the exact byte value!";
inline constexpr const char* kByteOrderNote = "Packed little-endian values";
inline constexpr const char* kBigEndianNote = "Packed big-endian values";

// A copy of more values than it takes. %1: the values copied, %2: all selected.
inline constexpr const char* kCopyCapped = "Copied the first %1 of %2 values selected.";

// Go to Offset while records are still being planned. %1: the offset.
inline constexpr const char* kAwaitingOffset = "Offset %1 is not indexed yet; going there once it is\u2026";

// Go to Offset past the records the window holds. %1: the offset, %2: the readings held.
inline constexpr const char* kPastPlannedRecords =
    "Offset %1 lies after the records this window has planned (the first %2 readings); "
    "tessary-dump reads them all.";

}  // namespace tessary::window_texts
