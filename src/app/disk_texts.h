#pragma once
// What the status line says when the open file changed on disk.

namespace tessary::disk_texts {

// %1: the file's name, %2: its size now, %3: the size the run read.
inline constexpr const char* kShrank = "%1 changed on disk: now %2, was %3; lost bytes show as ??";
inline constexpr const char* kGrew = "%1 changed on disk: now %2, was %3; run again to read it all";
inline constexpr const char* kRunAgain = "Run Again";

}  // namespace tessary::disk_texts
