#pragma once
// The fixed texts of the format editor.

namespace tessary::editor_texts {

inline constexpr char kTypeLabel[] = "Type: ";
inline constexpr char kLimitLabel[] = "Limit: ";
inline constexpr char kDataTypeHint[] = "Insert data type or data struct name";
inline constexpr char kLimitHint[] = "Insert the item count or \"EOF\" (End of file)";
// Beside Limit on a panel that reads a block.
inline constexpr char kSizeLabel[] = "Size: ";
inline constexpr char kSizeHint[] =
    "Each element's size in bytes, an expression of the block's own panels (\"=@2 + 8\"); empty: what its panels read";
inline constexpr char kClose[] = "x";
inline constexpr char kAddPanel[] = "+";
inline constexpr char kUpdateFormat[] = "update format";
// What "+" appends.
inline constexpr char kNewPanelType[] = "Int32";
inline constexpr char kNewPanelLimit[] = "EOF";
// The Type field of a panel whose struct was deleted.
inline constexpr char kStructGone[] = "The struct \"%1\" no longer exists";
// The Limit field whose limit stopped the run (and the Type field of a
// struct that is gone).
inline constexpr char kLimitErrorStyle[] = "QLineEdit { border: 2px solid #D00000; background: #FFE8E8; }";
}  // namespace tessary::editor_texts
