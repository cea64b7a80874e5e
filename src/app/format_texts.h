#pragma once
// What the window says when a format is saved over a file or replaced
// unsaved, and the window's title.

namespace tessary::format_texts {

// "sample.bin — wav-header.toml* — Tessary"
inline constexpr const char* kTitleSeparator = " \u2014 ";
inline constexpr const char* kModifiedMark = "*";
inline constexpr const char* kUntitled = "Untitled format";

inline constexpr const char* kUnsavedTitle = "Unsaved Format";
// %1: the format file's name.
inline constexpr const char* kUnsavedIn = "The format has changes that are not saved in %1.";
inline constexpr const char* kUnsaved = "The format has changes that are not saved.";
inline constexpr const char* kUnsavedQuestion = "Do you want to save them?";

inline constexpr const char* kLossTitle = "Save Format";
// %1: the format file's name.
inline constexpr const char* kLossIntro = "Saving the format to %1 loses what you wrote there besides the format:";
// %1: the comment, or %1: how many and %2: the first of them, one a line.
inline constexpr const char* kLossComment = "its comment\n%1";
inline constexpr const char* kLossComments = "its %1 comments\n%2";
// %1: how many more comments than those listed.
inline constexpr const char* kLossMoreComments = "\u2026 and %1 more";
inline constexpr const char* kLossLayout = "its own layout (order, spacing and quoting)";
// %1: why the file is no format.
inline constexpr const char* kLossNotAFormat = "all of its text, which is not a format Tessary reads:\n%1";
inline constexpr const char* kLossQuestion = "Save anyway, or save under another name?";
inline constexpr const char* kSaveAs = "Save As\u2026";

inline constexpr int kListedComments = 8;

}  // namespace tessary::format_texts
