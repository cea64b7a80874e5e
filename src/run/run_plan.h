#pragma once
// Planning the interpretation run: where each panel of the format starts and
// how many elements it reads.
//
// Every element of a panel takes the same number of bytes, so the run needs
// no reading to know a panel's element count: it plans each panel from its
// start offset, the bytes left and its limit. Only a limit expression reads,
// one element for each value it refers to.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interp/byte_source.h"
#include "interp/interpreters.h"
#include "run/format.h"
#include "run/limit_expression.h"
#include "run/planner_state.h"

namespace tessary {

// Where a reading inside a block is: the element it belongs to, read by a
// block panel (in the table of all panels) in its record, inside the
// element of parent; none at the format's own level. Shared by every
// reading of the element.
struct TReadingPath {
    std::shared_ptr<const TReadingPath> parent;
    std::size_t panel = 0;
    std::int64_t record = -1;
    std::int64_t element = 0;
};

// What one panel reads: count elements of elementSize bytes from start.
// The last element may run past the end of the file; its missing bytes read
// as zeros.
struct TPanelPlan {
    const TInterpreter* interpreter = nullptr;
    TDisplayFormat displayFormat = dfBase10;
    std::string decimalSeparator;
    TByteOrder byteOrder = TByteOrder::Little;
    // A copy of the struct's entries as they were when the run read them.
    std::shared_ptr<const std::vector<TTypeIndex>> structEntries;
    // And what its entries are besides types, when it says (names, texts,
    // bit fields, byte orders); none for plain numbers.
    std::shared_ptr<const std::vector<TEntryShape>> entryShapes{};
    std::shared_ptr<const TStructLayout> structLayout{};  // where they lie, worked out once
    bool bitsFromLeast = false;
    std::uint64_t start = 0;
    std::uint64_t elementSize = 1;
    std::int64_t count = 0;
    // A Skip panel reads no element (count 0) and passes over skipBytes
    // bytes from start; the next panel starts after them.
    bool skip = false;
    std::uint64_t skipBytes = 0;
    // An At panel is a Skip of no bytes whose start is the offset it goes
    // to, where the next panel starts; it came there from atFrom.
    bool at = false;
    std::uint64_t atFrom = 0;
    // An Order panel is a Skip of no bytes that sets byteOrder, its own,
    // for the panels after it (but those whose type names their own).
    bool setsOrder = false;
    // A Text panel reads one element of elementSize bytes; a TextZ's ends
    // with its NUL, unless none came within its limit.
    bool textZ = false;
    bool terminated = false;
    // The format's panel this reads (from 0), and inside a record the
    // record's index (from 0) in its block, else -1.
    std::size_t panel = 0;
    std::int64_t record = -1;
    // Inside a block, the element it is read in, and the elements around it.
    std::shared_ptr<const TReadingPath> path{};
    // The bytes a sized element's panels left unread, a Skip whose panel is
    // the block panel and whose path is the element's; overrun, when a
    // reading would have passed the element's end, is that panel's number
    // in its stack (from 0).
    bool leftover = false;
    std::size_t overrun = static_cast<std::size_t>(-1);

    [[nodiscard]] TInterpContext context() const;
    [[nodiscard]] bool overran() const { return overrun != static_cast<std::size_t>(-1); }
    // Where element i starts in the file.
    [[nodiscard]] std::uint64_t elementOffset(std::int64_t i) const
    {
        return start + static_cast<std::uint64_t>(i) * elementSize;
    }
};

// A limit that has no value: the run stopped before panel `panel` (from 0),
// in record `record` when that is not -1. A Repeat or End without its
// partner stops the run too, as a fault of the structure, not of the limit.
struct TPlanLimitError {
    std::size_t panel = 0;
    TLimitError error;
    std::int64_t record = -1;
    bool structure = false;
    // Inside a block: the elements around the panel ("panel 3 › Chunk 2 › "),
    // the panel's number in its block, and whether the size is at fault
    // rather than the limit.
    std::string path{};
    std::size_t number = 0;
    bool size = false;

    // "panel 3: limit "=@2.9": panel 2 has no entry 9", "record 4, panel 3:
    // limit ...", "panel 5: this End has no Repeat", with the panel's limit
    // written as the caller shows it.
    [[nodiscard]] std::string text(std::string_view limit) const;
    bool operator==(const TPlanLimitError&) const = default;
};

// Every reading of a panel in the order of the file: each panel of the
// format once, a record's panels once per record.
struct TRunPlan {
    std::vector<TPanelPlan> panels;  // fewer than the format's panels after an early end
    bool limitNotReached = false;    // "Reached end of file but not the requested limit" is due
    // Set when a limit expression failed or a Skip would go backwards; that
    // panel and the ones after it are not planned.
    std::optional<TPlanLimitError> limitError;
    // Planning stopped after the readings asked for; the rest of the file
    // was not planned. Planning goes on from cutState.
    bool cut = false;
    std::shared_ptr<const TPlannerState> cutState;
};

struct TRunSettings {
    TDisplayFormat displayFormat = dfBase10;
    std::string decimalSeparator = ".";
    TByteOrder byteOrder = TByteOrder::Little;
};

// Plans format over file, as large as file's size is now. Reads nothing
// unless a limit refers to values, each read once, in settings' byte order.
// Limit expressions parsed by earlier plans, one per panel: a window plans
// the same format again at every resize and change of a setting, and
// parsing costs more than planning. A panel whose text changed is parsed anew.
class TLimitCache {
public:
    [[nodiscard]] const TLimitExpression::TParsed& parsed(std::size_t panel, std::string_view text);

private:
    struct TEntry {
        std::string text;
        TLimitExpression::TParsed parsed;
    };
    std::vector<std::optional<TEntry>> fByPanel;
};

// Whether a struct of the readings names any of its entries.
[[nodiscard]] bool namesEntries(std::span<const TPanelPlan> readings);

// Plans format over file. Expressions are parsed anew unless a cache is
// given. At most maxReadings readings are planned (then the plan is cut).
[[nodiscard]] TRunPlan planRun(const TByteSource& file, std::span<const TPanelFormat> format,
                               const TUserStructs& userStructs, const TRunSettings& settings,
                               TLimitCache* cache = nullptr, std::size_t maxReadings = SIZE_MAX,
                               std::span<const TBlockFormat> blocks = {});

}  // namespace tessary
