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

// Scrolled to the last line while records are still being planned.
inline constexpr const char* kMoreRecordsComing = "More records are being indexed; the lines below follow\u2026";
// Go to Offset while records are still being planned. %1: the offset.
inline constexpr const char* kAwaitingOffset =
    "Offset %1 is not indexed yet; going there once it is (Esc cancels)\u2026";
// The wait ended by Esc or a move of the cursor. %1: the offset.
inline constexpr const char* kAwaitCancelled = "Go to offset %1 cancelled.";
// Go to Record past the records indexed so far. %1: what was typed.
inline constexpr const char* kAwaitingRecord = "%1 is not indexed yet; going there once it is (Esc cancels)\u2026";
inline constexpr const char* kAwaitRecordCancelled = "Go to record %1 cancelled.";

// File > Export Values.
inline constexpr const char* kExportTitle = "Export Values";
inline constexpr const char* kExportCsvFilter = "CSV (*.csv)";
inline constexpr const char* kExportJsonFilter = "JSON Lines (*.jsonl *.json)";
inline constexpr const char* kExportAllPanels = "All panels";
// %1: the elements selected.
inline constexpr const char* kExportSelection = "The selection (%1 elements)";
// %1: the panel's number, from 1; %2: the record's.
inline constexpr const char* kExportTopPanel = "The panel at the top line (panel %1)";
inline constexpr const char* kExportTopRecordPanel = "The panel at the top line (record %2, panel %1)";
inline constexpr const char* kExportCursorPanel = "The cursor's panel (panel %1)";
inline constexpr const char* kExportCursorRecordPanel = "The cursor's panel (record %2, panel %1)";
// Inside blocks, %1 is the reading's whole path ("panel 1 › Chunk 0 › panel 2").
inline constexpr const char* kExportTopPathPanel = "The panel at the top line (%1)";
inline constexpr const char* kExportCursorPathPanel = "The cursor's panel (%1)";
inline constexpr const char* kExportValuesOf = "Values of:";
// %1: the file's name.
inline constexpr const char* kExporting = "Exporting values to %1";
inline constexpr const char* kExportCancel = "Cancel";
// %1: why.
inline constexpr const char* kExportFailed = "The values could not be exported.\n%1";
inline constexpr const char* kExportTooManyReadings =
    "These values span %1 readings; the window exports at most %2 at once. "
    "tessary-dump --csv or --json writes any number of them.";
// %1: the text's size, about; %2: the space free where it goes.
inline constexpr const char* kExportLarge =
    "The export will write about %1 of text, and %2 are free where it goes.\nExport all the same?";
inline constexpr const char* kExportRunning = "An export is running. Cancel it and quit?";

}  // namespace tessary::window_texts
