#include "dump/args.h"

#include "dump/dump_texts.h"
#include "interp/type_names.h"

namespace tessary {

namespace {

using namespace dump_texts;

// NAME=TYPE[,TYPE...]; NAME is everything before the first "=".
std::optional<TDb> parseStruct(std::string_view definition, std::string& error)
{
    const std::size_t equals = definition.find('=');
    if (equals == std::string_view::npos) {
        error = std::string(kStructNoName) + std::string(definition);
        return std::nullopt;
    }
    TDb userStruct{std::string(definition.substr(0, equals)), {}};
    std::string_view entries = definition.substr(equals + 1);
    if (entries.empty()) return userStruct;
    while (true) {
        const std::size_t comma = entries.find(',');
        const std::string_view name = entries.substr(0, comma);
        const std::optional<TTypeIndex> type = primitiveTypeIndex(name);
        if (!type) {
            error = std::string(kStructBadType) + '"' + std::string(name) + '"';
            return std::nullopt;
        }
        userStruct.Value.push_back(*type);
        if (comma == std::string_view::npos) return userStruct;
        entries.remove_prefix(comma + 1);
    }
}

// 1 to kMaxJobs, in decimal digits only.
std::optional<unsigned> parseJobs(std::string_view text)
{
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned jobs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        jobs = jobs * 10 + static_cast<unsigned>(c - '0');
    }
    if (jobs < 1 || jobs > kMaxJobs) return std::nullopt;
    return jobs;
}

}  // namespace

TDumpCommand parseDumpArgs(std::span<const std::string_view> args)
{
    TDumpCommand command;
    TDumpOptions& options = command.options;
    constexpr std::string_view kStructEquals = "--struct=";
    constexpr std::string_view kJobsEquals = "--jobs=";
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" alone names a file, as everywhere else.
        if (arg.size() < 2 || arg[0] != '-') break;
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--hex") {
            options.displayFormat = dfHex;
        } else if (arg == "--binary") {
            options.displayFormat = dfBinary;
        } else if (arg == "-h" || arg == "--help") {
            command.help = true;
            return command;
        } else if (arg == "--struct" || arg.starts_with(kStructEquals)) {
            std::string_view definition;
            if (arg == "--struct") {
                if (++i == args.size()) {
                    command.error = kStructMissing;
                    return command;
                }
                definition = args[i];
            } else {
                definition = arg.substr(kStructEquals.size());
            }
            std::optional<TDb> userStruct = parseStruct(definition, command.error);
            if (!userStruct) return command;
            options.userStructs.push_back(std::move(*userStruct));
        } else if (arg == "--jobs" || arg.starts_with(kJobsEquals)) {
            std::string_view count;
            if (arg == "--jobs") {
                if (++i == args.size()) {
                    command.error = kJobsBad;
                    return command;
                }
                count = args[i];
            } else {
                count = arg.substr(kJobsEquals.size());
            }
            const std::optional<unsigned> jobs = parseJobs(count);
            if (!jobs) {
                command.error = std::string(kJobsBad) + ": " + std::string(count);
                return command;
            }
            options.jobs = *jobs;
        } else if (arg == "--offsets") {
            options.offsets = true;
        } else if (arg == "--progress") {
            options.progress = pmOn;
        } else if (arg == "--no-progress") {
            options.progress = pmOff;
        } else {
            command.error = std::string(kUnknownOption) + std::string(arg);
            return command;
        }
    }

    if (i == args.size()) {
        command.error = kMissingFile;
        return command;
    }
    options.path = args[i++];

    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const std::size_t colon = arg.rfind(':');
        if (colon == std::string_view::npos) {
            command.error = std::string(kPanelNoColon) + std::string(arg);
            return command;
        }
        options.format.push_back({std::string(arg.substr(0, colon)), std::string(arg.substr(colon + 1))});
    }
    if (options.format.empty()) options.format = kDefaultFormat;
    return command;
}

}  // namespace tessary
