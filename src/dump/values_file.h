#pragma once
// Values written to a file whole or not at all: into a new file beside the
// destination, which replaces it only once every value is written. A
// cancelled or failed export leaves the destination as it was.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dump/values_out.h"
#include "interp/byte_source.h"
#include "run/format.h"
#include "run/format_program.h"
#include "run/run_plan.h"

namespace tessary {

struct TValuesFileResult {
    bool written = false;
    bool cancelled = false;
    std::string error;  // why nothing was written, when neither of the above
};

// Writes the values of plan's readings, read from file, to path as format
// says, on jobs threads. done, when given, follows the bytes read; cancel,
// when given and set, stops the export at its next piece. firstElements,
// when not empty, names each reading's first element written (see
// TDumpSettings).
[[nodiscard]] TValuesFileResult
writeValuesFile(const TRunPlan& plan, std::span<const TPanelFormat> format,
                const std::shared_ptr<const TByteSource>& file, const std::string& path, TValuesFormat valuesFormat,
                unsigned jobs, std::atomic<std::uint64_t>* done = nullptr, const std::atomic<bool>* cancel = nullptr,
                std::span<const std::uint64_t> firstElements = {}, const TFormatProgram* program = nullptr);

}  // namespace tessary
