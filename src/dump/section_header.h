#pragma once
// The header line of each reading of a dump:
// "# panel K: TYPE LIMIT, N elements from offset O" for a reading of panel
// (numbered from 1), inside a record "# panel K, record R: ..."; a Skip's:
// "# panel K: TYPE LIMIT, N bytes skipped from offset O"; an At's: "# panel
// K: At LIMIT, continues at offset O". After the panel's first header
// (notFirst), a limit expression reads "(limit as above)": records would
// repeat a long one in every header.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dump/text_buffer.h"
#include "run/format.h"
#include "run/format_program.h"
#include "run/run_plan.h"

namespace tessary {

// What a panel's header lines share from reading to reading: "# panel 3"
// and ": TYPE LIMIT" (or "(limit as above)" after its first header).
struct THeaderLook {
    std::string panel;
    std::string typeLimit;
};
[[nodiscard]] THeaderLook headerLook(const TPanelFormat& panel, const TPanelPlan& plan, bool notFirst);
// The header of a reading outside blocks, with its line break, written
// without a string of its own.
void appendHeader(TTextBuffer& text, const THeaderLook& look, const TPanelPlan& plan);
// Inside a block, the header names the reading's whole path by program.
[[nodiscard]] std::string sectionHeader(const TPanelFormat& panel, const TPanelPlan& plan, bool notFirst = false,
                                        const TFormatProgram* program = nullptr);

}  // namespace tessary
