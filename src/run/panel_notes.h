#pragma once
// What a panel reads nothing of, or reads as "unknown", because of a slip in
// its texts: the run keeps such panels as typed and reads them as it always
// has, and these notes say what happened and why, so that nothing is
// swallowed in silence.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/catalog.h"
#include "run/format.h"
#include "run/limit_expression.h"

namespace tessary {

// Why a limit that is no expression reads nothing although something else
// was surely meant ("a negative count", "a space after it", ...); nothing for
// a count (0 included), "EOF" or an expression.
[[nodiscard]] std::optional<std::string_view> limitReadsNothingWhy(std::string_view limit);

// The name the user most likely meant by a type name that names nothing: a
// type, a special panel type or a struct whose name is a slip away ("Flaot"
// is "Float", which is Single here), or nothing when none is close.
[[nodiscard]] std::optional<std::string> nearestTypeName(std::string_view name, const TUserStructs& userStructs,
                                                         std::span<const TBlockFormat> blocks = {});

// One note per panel with such a slip, in panel order:
//   panel 1: no type or struct "Flaot" (each byte shows as unknown); did you mean Single?
//   panel 2: limit "abc" reads nothing: not a count or EOF
// Control characters of the typed texts are escaped.
// The panels of blocks follow the format's, as in a run's table of panels
// (run/format_program.h), their notes named "Chunk, panel 2: ...".
struct TPanelNote {
    std::size_t panel = 0;     // from 0
    bool unknownType = false;  // else a limit that reads nothing
    std::string text;
};
[[nodiscard]] std::vector<TPanelNote> panelNotes(std::span<const TPanelFormat> panels, const TUserStructs& userStructs,
                                                 std::span<const TBlockFormat> blocks = {});

// The fault of a panel's limit that shows without a file (checkLimitText),
// and an End's limit that is neither nothing, a count nor a condition
// ("End:xyz"); panel counts from 1.
[[nodiscard]] std::optional<TLimitError> checkPanelLimit(const TPanelFormat& panel, std::int64_t number);

// Why name cannot be a struct's beside the structs before it: a primitive
// or special type's name, or another struct's in other letter case.
[[nodiscard]] std::optional<std::string> structNameClash(std::string_view name, std::span<const TDb> before);
// Why name cannot be a block's: a type's name, a struct's, or a block's before it.
[[nodiscard]] std::optional<std::string> blockNameClash(std::string_view name, std::span<const TDb> structs,
                                                        std::span<const TBlockFormat> before);

}  // namespace tessary
