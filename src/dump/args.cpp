/*
 * Turns the command line into a TDumpCommand and lays its options over a format file's.
 * parseDumpArgs() reads options up to the first argument that is not one, then the path, then
 * panels; a bad option, or a request for help or the version, makes it return at once with what it
 * has. The "Given" flags tell a value the user chose from a default. describedFormat() needs them
 * to decide what replaces the file's settings, and commandFormat() builds on it and fills in
 * default panels where none are left.
 */
#include "dump/args.h"

#include <algorithm>

#include "dump/dump_texts.h"
#include "interp/type_names.h"
#include "run/message_text.h"
#include "run/panel_notes.h"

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
    // Nothing after the "=" is allowed: "A=" gives a struct A without entries.
    if (entries.empty()) return userStruct;
    while (true) {
        const std::size_t comma = entries.find(',');
        // Without a comma the count is npos and substr() takes all the rest, so the last entry
        // needs no case of its own.
        const std::string_view name = entries.substr(0, comma);
        // The entries of format files: types, be/le, Text:N, bits:N, names.
        const std::optional<TParsedEntry> parsed = parseEntry(name);
        if (!parsed) {
            error = std::string(kStructBadType) + '"' + std::string(name) + '"';
            return std::nullopt;
        }
        if (!appendParsedEntry(userStruct, *parsed)) {
            error = std::string(kStructNameTaken) + '"' + parsed->shape.name + '"';
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            // Runs once, when the last entry is in, so that it sees the whole struct.
            tidyShapes(userStruct);
            return userStruct;
        }
        entries.remove_prefix(comma + 1);
    }
}

// TYPE:LIMIT, split at the last colon; or at the first ":=" when there is
// one, since an expression may hold colons of its own ("=@1 ? 2 : 0").
bool parsePanel(std::string_view arg, std::vector<TPanelFormat>& panels, std::string& error)
{
    const std::size_t expression = arg.find(":=");
    // "A:B:10" splits into "A:B" and "10". "A:=@1 ? 2 : 0" splits into "A" and "=@1 ? 2 : 0": the
    // "=" stays with the limit, since only the colon is dropped.
    const std::size_t colon = expression != std::string_view::npos ? expression : arg.rfind(':');
    if (colon == std::string_view::npos) {
        error = std::string(kPanelNoColon) + std::string(arg);
        return false;
    }
    panels.push_back({std::string(arg.substr(0, colon)), std::string(arg.substr(colon + 1))});
    return true;
}

// Missing means that the option was the last argument. An empty value after "=", as in "--panel=",
// counts as Given.
enum class TOptionValue { NotThisOption, Missing, Given };

// "NAME VALUE" or "NAME=VALUE"; moves i past VALUE.
TOptionValue optionValue(std::span<const std::string_view> args, std::size_t& i, std::string_view name,
                         std::string_view& value)
{
    const std::string_view arg = args[i];
    if (arg == name) {
        if (i + 1 == args.size()) return TOptionValue::Missing;
        // The next argument is taken whatever it looks like, even with a leading "-". i stops on
        // it, and the caller's loop steps past it.
        value = args[++i];
        return TOptionValue::Given;
    }
    // The "=" must follow the name directly, so "--format=x" matches "--format" but "--formats=x"
    // does not. The size is compared first, so that the index stays inside arg.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return TOptionValue::Given;
    }
    return TOptionValue::NotThisOption;
}

// 1 to kMaxJobs, in decimal digits only.
std::optional<unsigned> parseJobs(std::string_view text)
{
    // Four digits make 9999 at most, so the sum below cannot overflow. Leading zeros count as
    // digits: "00008" is refused.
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
    std::string_view value;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" alone names a file, as everywhere else.
        if (arg.size() < 2 || arg[0] != '-') break;
        if (arg == "--") {
            // Steps over the "--" itself, so that the argument after it is taken as the path even
            // when it starts with "-".
            ++i;
            break;
        }
        if (arg == "--decimal") {
            // The last display option wins. displayGiven records that there was one, since without
            // it describedFormat() keeps the format file's display.
            options.displayFormat = dfBase10;
            options.displayGiven = true;
        } else if (arg == "--hex") {
            options.displayFormat = dfHex;
            options.displayGiven = true;
        } else if (arg == "--binary") {
            options.displayFormat = dfBinary;
            options.displayGiven = true;
        } else if (arg == "--little-endian") {
            options.byteOrder = TByteOrder::Little;
            options.byteOrderGiven = true;
        } else if (arg == "--big-endian") {
            options.byteOrder = TByteOrder::Big;
            options.byteOrderGiven = true;
        } else if (arg == "-h" || arg == "--help") {
            // Returns before later arguments are looked at, so a missing file or a bad option
            // after this one is not reported.
            command.help = true;
            return command;
        } else if (arg == "--version") {
            command.version = true;
            return command;
        } else if (const TOptionValue given = optionValue(args, i, "--struct", value);
                   given != TOptionValue::NotThisOption) {
            if (given == TOptionValue::Missing) {
                command.error = kStructMissing;
                return command;
            }
            std::optional<TDb> userStruct = parseStruct(value, command.error);
            if (!userStruct) return command;
            // Compares with the structs given so far on the command line. One of the same name in
            // a format file is no clash: describedFormat() replaces it.
            if (const std::optional<std::string> clash = structNameClash(userStruct->Key, options.userStructs)) {
                command.error = "--struct " + escaped(userStruct->Key) + ": " + *clash;
                return command;
            }
            options.userStructs.push_back(std::move(*userStruct));
        } else if (const TOptionValue given = optionValue(args, i, "--panel", value);
                   given != TOptionValue::NotThisOption) {
            if (given == TOptionValue::Missing) {
                command.error = kPanelMissing;
                return command;
            }
            // These panels share one list with those after the path and come before them, since
            // the options are read first.
            if (!parsePanel(value, options.format, command.error)) return command;
        } else if (const TOptionValue given = optionValue(args, i, "--format", value);
                   given != TOptionValue::NotThisOption) {
            if (given == TOptionValue::Missing) {
                command.error = kFormatMissing;
                return command;
            }
            // A second --format replaces the first, whereas --struct and --panel add to their
            // lists.
            options.formatFile = std::string(value);
        } else if (const TOptionValue given = optionValue(args, i, "--save-format", value);
                   given != TOptionValue::NotThisOption) {
            if (given == TOptionValue::Missing) {
                command.error = kSaveFormatMissing;
                return command;
            }
            options.saveFormat = std::string(value);
        } else if (const TOptionValue given = optionValue(args, i, "--jobs", value);
                   given != TOptionValue::NotThisOption) {
            // A missing value and a bad one end in the same message; a bad one is also quoted
            // after it.
            const std::optional<unsigned> jobs = given == TOptionValue::Given ? parseJobs(value) : std::nullopt;
            if (!jobs) {
                command.error = std::string(kJobsBad);
                if (given == TOptionValue::Given) command.error += ": " + std::string(value);
                return command;
            }
            options.jobs = *jobs;
        } else if (const TOptionValue given = optionValue(args, i, "--find", value);
                   given != TOptionValue::NotThisOption) {
            if (given == TOptionValue::Missing) {
                command.error = kFindMissing;
                return command;
            }
            options.find = std::string(value);
        } else if (arg == "--offsets") {
            options.offsets = true;
        } else if (arg == "--progress") {
            options.progress = pmOn;
        } else if (arg == "--no-progress") {
            options.progress = pmOff;
        } else if (arg == "--csv") {
            // --csv and --json set the same field, so the later one counts.
            options.values = TValuesFormat::Csv;
        } else if (arg == "--json") {
            options.values = TValuesFormat::Json;
        } else {
            command.error = std::string(kUnknownOption) + std::string(arg);
            return command;
        }
    }

    // Only the command line's display is refused: a format file's is for
    // the texts, which exact values do not use.
    if (options.values && options.displayGiven && options.displayFormat != dfBase10) {
        // Tested after all options are read, so their order does not matter: "--hex --csv" and
        // "--csv --hex" are both refused, while "--hex --decimal --csv" passes, as the last
        // display is decimal.
        command.error = kValuesNotDecimal;
        return command;
    }

    // A missing file does not return here. The checks below still run, and a find with panels
    // replaces this error by its own.
    if (i == args.size()) {
        // Saving a format needs no file to read; a find does.
        if (!options.saveFormat || options.find) command.error = kMissingFile;
    } else {
        options.path = args[i++];
        options.pathGiven = true;
    }

    // Options are no longer recognised after the path: a "--hex" here goes to parsePanel(), which
    // refuses it for want of a colon.
    for (; i < args.size(); ++i)
        if (!parsePanel(args[i], options.format, command.error)) return command;
    // Must be noted before the default is filled in below, or default panels would pass for the
    // user's and replace a format file's.
    options.panelsGiven = !options.format.empty();
    // A find reads no panels: they would be silently ignored.
    if (options.find && options.panelsGiven) {
        command.error = kFindPanels;
        return command;
    }
    if (options.format.empty()) options.format = kDefaultFormat;
    return command;
}

TFormat describedFormat(const TDumpOptions& options, const TFormat* fromFile)
{
    // Works on a copy, so the caller's format from the file stays as it was.
    TFormat format = fromFile ? *fromFile : TFormat{};
    if (options.displayGiven) format.displayFormat = options.displayFormat;
    if (options.byteOrderGiven) format.byteOrder = options.byteOrder;
    // A struct of the command line replaces the format file's of that name
    // (in any letter case), in its place; the others come after.
    for (const TDb& given : options.userStructs) {
        const auto same = std::find_if(format.userStructs.begin(), format.userStructs.end(),
                                       [&](const TDb& held) { return asciiUpper(held.Key) == asciiUpper(given.Key); });
        if (same != format.userStructs.end()) *same = given;
        else format.userStructs.push_back(given);
    }
    // Without a format file the options' panels are taken even when the user gave none;
    // parseDumpArgs() has put the default there by then. With a file and no panels given, the
    // file's own stay, even if it has none.
    if (options.panelsGiven || !fromFile) format.panels = options.format;
    return format;
}

TFormat commandFormat(const TDumpOptions& options, const TFormat* fromFile)
{
    TFormat format = describedFormat(options, fromFile);
    // Reached with an empty list when a format file holds no panels and the command line gave
    // none. describedFormat() leaves that as it is, so a caller that needs panels to read calls
    // this one.
    if (format.panels.empty()) format.panels = kDefaultFormat;
    return format;
}

}  // namespace tessary
