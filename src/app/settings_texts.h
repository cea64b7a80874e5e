/*
 * Menu and message texts, where an ampersand marks the key that picks the item: R in the first
 * one, m in the second.
 */
#pragma once
// The texts of the remembered files and of the Edit menu.

namespace tessary::settings_texts {

inline constexpr const char* kOpenRecent = "Open &Recent";
inline constexpr const char* kRecentFormats = "Recent For&mats";
inline constexpr const char* kClearRecent = "&Clear Menu";
inline constexpr const char* kNoRecent = "No Recent Files";
// %1: the path.
inline constexpr const char* kRecentGone = "%1 no longer exists; it is taken off the list.";
// %1 is the path of the format file, not of the data file opened with it.
inline constexpr const char* kRecentFormatGone =
    "The format %1 it was opened with no longer exists; it is taken off the list.";
inline constexpr const char* kEdit = "&Edit";
inline constexpr const char* kCopy = "&Copy";
inline constexpr const char* kCopyOffset = "Copy &Offset";
inline constexpr const char* kSelectAll = "Select &All";
inline constexpr const char* kKeepPlace = "&Keep My Place";

}  // namespace tessary::settings_texts
