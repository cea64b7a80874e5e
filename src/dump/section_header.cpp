/*
 * Builds the header lines of a dump through raw pointers into room made beforehand. headerLook
 * prepares the texts that a panel's readings share, appendHeader puts them around the numbers of
 * one reading, and sectionHeader returns the same line as a string, or one that names the
 * reading's path when a program is given and the plan has a path or is a leftover. putHeaderTail
 * serves both, so the wording after the place is the same.
 */
#include "dump/section_header.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "dump/dump_texts.h"
#include "run/message_text.h"
#include "run/reading_path.h"

namespace tessary {

THeaderLook headerLook(const TPanelFormat& panel, const TPanelPlan& plan, bool notFirst)
{
    using namespace dump_texts;
    // Panels are numbered from 0 in the plan and from 1 in the text.
    std::string place(kHeaderPanel);
    place += std::to_string(plan.panel + 1);
    std::string typeLimit(kHeaderType);
    appendEscaped(typeLimit, panel.dataType);
    typeLimit += kHeaderLimit;
    // Only an expression is shortened; any other limit is repeated in each header.
    if (notFirst && isLimitExpression(panel.limit)) typeLimit += kHeaderLimitAsAbove;
    else appendEscaped(typeLimit, panel.limit);
    return {std::move(place), std::move(typeLimit)};
}

namespace {

// The digits of value at p; returns the end.
char* putNumber(char* p, std::uint64_t value) { return std::to_chars(p, p + 20, value).ptr; }

// Checks no bounds: the caller has made room for the text.
char* putText(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// The header after its panel's place: the type and limit, and what the reading did.
char* putHeaderTail(char* p, const THeaderLook& look, const TPanelPlan& plan)
{
    using namespace dump_texts;
    p = putText(p, look.typeLimit);
    // These readings have no element count to tell, only the offset they start from.
    if (plan.at || plan.setsOrder) {
        p = putText(p, plan.at                             ? kHeaderContinues
                       : plan.byteOrder == TByteOrder::Big ? kHeaderBigFrom
                                                           : kHeaderLittleFrom);
        return putNumber(p, plan.start);
    }
    p = putText(p, kHeaderCount);
    // A skip is measured in bytes, any other reading here in elements.
    p = putNumber(p, plan.skip ? plan.skipBytes : static_cast<std::uint64_t>(plan.count));
    p = putText(p, plan.skip ? kHeaderSkipped : kHeaderOffset);
    return putNumber(p, plan.start);
}

// Room for the numbers and fixed words of a header beside its look's texts.
constexpr std::size_t kHeaderNumbersRoom = 160;

}  // namespace

void appendHeader(TTextBuffer& text, const THeaderLook& look, const TPanelPlan& plan)
{
    using namespace dump_texts;
    // The texts vary in length and are counted exactly; the numbers and fixed words share a
    // constant allowance. A longer fixed word in dump_texts must still fit it.
    char* p = text.reserveTail(look.panel.size() + look.typeLimit.size() + kHeaderNumbersRoom);
    p = putText(p, look.panel);
    // A negative record means the reading is in none. Unlike the panel, the record is printed as
    // it stands, without adding one.
    if (plan.record >= 0) {
        p = putText(p, kHeaderRecord);
        p = putNumber(p, static_cast<std::uint64_t>(plan.record));
    }
    p = putHeaderTail(p, look, plan);
    *p++ = '\n';
    text.commit(p);
}

std::string sectionHeader(const TPanelFormat& panel, const TPanelPlan& plan, bool notFirst,
                          const TFormatProgram* program)
{
    using namespace dump_texts;
    if (program && (plan.path || plan.leftover)) {
        std::string header(kHeaderHash);
        header += readingPlace(*program, plan);
        // A leftover has no type or limit to show, so its header gives the bytes left and where
        // they start, then the overrun if there is one.
        if (plan.leftover) {
            header += ": ";
            header += std::to_string(plan.skipBytes);
            header += kHeaderLeft;
            header += std::to_string(plan.start);
            if (const std::string overrun = overrunText(plan); !overrun.empty()) {
                header += kHeaderOverrun;
                header += overrun;
            }
            return header;
        }
        const THeaderLook look = headerLook(panel, plan, notFirst);
        // The string is made at its largest size to be written in place, then cut to where the
        // writing stopped.
        std::string tail(look.typeLimit.size() + kHeaderNumbersRoom, '\0');
        tail.resize(static_cast<std::size_t>(putHeaderTail(tail.data(), look, plan) - tail.data()));
        return header + tail;
    }
    // The one way the dump writes a header, whole or in pieces.
    TTextBuffer text;
    appendHeader(text, headerLook(panel, plan, notFirst), plan);
    std::string header(text.view());
    // appendHeader ends with a line break, which the returned string leaves out.
    header.pop_back();
    return header;
}

}  // namespace tessary
