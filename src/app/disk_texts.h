#pragma once
// The status bar's offer to run again when the open file changed on disk
// (the status text itself is the viewer's, in viewer_texts.h).

namespace tessary::disk_texts {

inline constexpr const char* kRunAgain = "Run Again";

}  // namespace tessary::disk_texts
