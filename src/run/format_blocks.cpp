/*
 * Pairs Repeat and End panels with a stack in one pass, then marks the Repeats whose records read
 * nothing in a second pass, which needs the finished partners. Panels left without a partner are
 * reported through unmatched.
 */
#include "run/format_blocks.h"

#include "run/limit.h"
#include "run/limit_expression.h"
#include "run/limit_texts.h"

namespace tessary {

TFormatBlocks formatBlocks(std::span<const TPanelFormat> format)
{
    TFormatBlocks blocks;
    blocks.kinds.reserve(format.size());
    blocks.partner.assign(format.size(), TFormatBlocks::kNone);
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < format.size(); ++k) {
        const TPanelKind kind = panelKind(format[k].dataType);
        blocks.kinds.push_back(kind);
        if (kind == TPanelKind::At) blocks.hasJumps = true;
        if (kind == TPanelKind::Repeat) {
            open.push_back(k);
            blocks.hasRecords = true;
        } else if (kind == TPanelKind::End) {
            if (open.empty()) {
                if (!blocks.unmatched) {
                    blocks.unmatched = k;
                    blocks.unmatchedMessage = limit_texts::kEndWithoutRepeat;
                }
                // An End with nothing open keeps kNone as its partner, and only the first such End
                // is reported.
                continue;
            }
            // An End closes the latest open Repeat: Repeat, Repeat, End, End gives the partners 3,
            // 2, 1, 0.
            blocks.partner[open.back()] = k;
            blocks.partner[k] = open.back();
            open.pop_back();
        }
    }
    blocks.readsNothing.assign(format.size(), 0);
    for (std::size_t k = 0; k < format.size(); ++k) {
        const std::size_t end = blocks.partner[k];
        if (blocks.kinds[k] != TPanelKind::Repeat || end == TFormatBlocks::kNone) continue;
        // One condition on the End, or one panel inside that is neither Repeat nor End, is enough
        // to make this false.
        bool nothing = !isLimitExpression(format[end].limit);
        for (std::size_t j = k + 1; nothing && j < end; ++j) {
            const std::string_view limit = format[j].limit;
            // A record of EOF records that reads no byte is an error.
            nothing =
                (blocks.kinds[j] == TPanelKind::End && !isLimitExpression(limit)) ||
                (blocks.kinds[j] == TPanelKind::Repeat && !isLimitExpression(limit) && !readLimit(limit).untilEnd);
        }
        blocks.readsNothing[k] = nothing;
    }
    // The outermost Repeat left open: every block before it is whole.
    if (!open.empty() && (!blocks.unmatched || open.front() < *blocks.unmatched)) {
        blocks.unmatched = open.front();
        blocks.unmatchedMessage = limit_texts::kRepeatWithoutEnd;
    }
    return blocks;
}

}  // namespace tessary
