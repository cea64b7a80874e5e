#pragma once
// Saving a format over a file that already holds one: the file's text is
// edited where the format changed (a value here, a [[panel]] there), so what
// the user wrote around the format (comments, blank lines, order, spacing)
// stays. Where it cannot be kept, the plan says what goes, so the caller can
// ask before anything is lost.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/format.h"

namespace tessary {

struct TFormatSavePlan {
    // What the file should hold afterwards.
    std::string text;
    // text is the file's own text: the format is the one it holds already,
    // and nothing needs writing.
    bool unchanged = false;
    // The old text could not be edited and text is written afresh.
    bool rewritten = false;
    // Rewritten over a text that was not laid out as Tessary writes it: its
    // own layout goes even where no comment does.
    bool layoutLost = false;
    // Why the old text is no format ("FILE:LINE:COLUMN: ..."); empty when it is one.
    std::string oldError;
    // The comments of the old text that text no longer holds, in order.
    std::vector<std::string> lostComments;

    // Whether saving drops something the user wrote.
    [[nodiscard]] bool losesText() const { return !lostComments.empty() || layoutLost || !oldError.empty(); }
};

// For each panel of a format, the panel of the file's format that it
// continues (edited or not), none for a panel added; the panels of the file
// that none continues were removed.
using TPanelOrigins = std::vector<std::optional<std::size_t>>;

// How to save format over old, the file's present text (nothing when there is
// no file yet); file names the old text in errors only. Nothing when the
// format cannot be written at all, with why in *why. With origins (one per
// panel, in increasing order, each below the old format's panel count), each
// panel's table is edited where it stands with what the user wrote round it;
// without, old and new panels pair up by place.
[[nodiscard]] std::optional<TFormatSavePlan> planFormatSave(std::optional<std::string_view> old, const TFormat& format,
                                                            std::string_view file, std::string* why = nullptr,
                                                            const TPanelOrigins* origins = nullptr);

// The comments of a TOML text, each from its '#' to the end of its line
// (without the line break), in order; a '#' inside a string is none.
[[nodiscard]] std::vector<std::string> tomlComments(std::string_view text);

}  // namespace tessary
