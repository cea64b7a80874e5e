#pragma once
// What the status line says of the open file and the lines shown, and the
// inspector's own words.

namespace tessary::viewer_texts {

inline constexpr const char* kNoFile = "No file open";
// Between the parts of the status line: the file, its size, the elements, the lines.
inline constexpr const char* kDash = " \u2014 ";
inline constexpr const char* kByte = " byte";
inline constexpr const char* kBytes = " bytes";
inline constexpr const char* kElements = " elements";
inline constexpr const char* kNoLines = "no lines";
// %1 to %2: the first and the last line shown; %3: every line.
inline constexpr const char* kLines = "lines %1\u2013%2 of %3";

// Records being planned on a thread. %1: the readings so far, %2: the
// percentage of the file they reach.
inline constexpr const char* kIndexing = "indexing records: %1 readings, %2% of the file";
// %1: the readings planned, %2: where the last one starts.
inline constexpr const char* kCut = "records planned for the first %1 readings, up to offset %2";
// %1: the file's name, %2: its size now, %3: the size the run read.
inline constexpr const char* kShrank = "%1 changed on disk: now %2, was %3; lost bytes show as ??";
inline constexpr const char* kGrew = "%1 changed on disk: now %2, was %3; run again to read it all";

// The cursor. %1: the panel (from 1), %2: the element, %3: its offset.
inline constexpr const char* kCursor = "panel %1, element %2 at %3";
// The same inside a record; %1: the record.
inline constexpr const char* kCursorRecord = "record %1, panel %2, element %3 at %4";
// %1: the path of a reading inside a block ("panel 1 › Chunk 0 › panel 2").
inline constexpr const char* kCursorPath = "%1, element %2 at %3";
// %1: the elements selected, %2: their bytes.
inline constexpr const char* kSelected = "%1 selected, %2";

// The inspector's line with the element's text as the display shows it.
inline constexpr const char* kShown = "Shown: ";

}  // namespace tessary::viewer_texts
