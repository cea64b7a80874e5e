#pragma once
// The find bar's texts.

namespace tessary::find_bar_texts {

inline constexpr const char* kPlaceholder = "TYPE:VALUE, bytes:HEX or text:STRING";
inline constexpr const char* kWholeElements = "Only whole elements of panels";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kClose = "Close";
inline constexpr const char* kNoMatch = "No match.";
// Whole elements of a run too long to search at once. %1: readings searched,
// %2: where the last of them ends.
inline constexpr const char* kNoMatchInFirst =
    "No match in the whole elements of the first %1 readings (up to %2); tessary-dump --find searches them all.";
inline constexpr const char* kCancelled = "Search cancelled.";
inline constexpr const char* kWrappedForward = "Passed the end of the file: found from the start.";
inline constexpr const char* kWrappedBackward = "Passed the start of the file: found from the end.";
// %1: where the file stopped delivering bytes.
inline constexpr const char* kReadError = "The file could not be read from offset %1 on.";
// A match in records not yet indexed. %1: the match's offset.
inline constexpr const char* kAwaitingIndex = "Match at %1; waiting for the records to be indexed up to it\u2026";
// The wait for it ended by Esc or a move of the cursor. %1: the match's offset.
inline constexpr const char* kAwaitCancelled = "Match at %1; not gone to, the wait was cancelled.";
// %1: the match's offset.
inline constexpr const char* kNotShown = "Match at %1, outside the elements the format reads.";
inline constexpr const char* kWholeNeedsType = "Only whole elements of panels takes a TYPE:VALUE query.";
inline constexpr const char* kChanged = "The file or the format changed: search again.";

}  // namespace tessary::find_bar_texts
