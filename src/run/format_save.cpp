#include "run/format_save.h"

#include <algorithm>
#include <map>
#include <span>
#include <utility>

#include "run/format_file.h"
#include "run/toml_parser.h"

namespace tessary {

namespace {

// Byte offsets of toml++'s places (line and column from 1, the column
// counting code points) in one text.
class TPlaces {
public:
    explicit TPlaces(std::string_view text)
        : fText(text)
    {
        fLineStarts.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') fLineStarts.push_back(i + 1);
    }

    [[nodiscard]] std::size_t offset(const toml::source_position& at) const
    {
        if (at.line == 0 || at.line > fLineStarts.size()) return fText.size();
        std::size_t i = fLineStarts[at.line - 1];
        for (std::size_t column = 1; column < at.column && i < fText.size(); ++column) {
            ++i;
            while (i < fText.size() && (static_cast<unsigned char>(fText[i]) & 0xC0) == 0x80) ++i;
        }
        return i;
    }

    [[nodiscard]] std::size_t lineStart(std::size_t offset) const
    {
        const auto next = std::upper_bound(fLineStarts.begin(), fLineStarts.end(), offset);
        return *(next - 1);
    }

    // Just past the line break of the line holding offset (or the end).
    [[nodiscard]] std::size_t nextLine(std::size_t offset) const
    {
        const std::size_t end = fText.find('\n', offset);
        return end == std::string_view::npos ? fText.size() : end + 1;
    }

    [[nodiscard]] bool commentLine(std::size_t start) const
    {
        std::size_t i = start;
        while (i < fText.size() && (fText[i] == ' ' || fText[i] == '\t')) ++i;
        return i < fText.size() && fText[i] == '#';
    }

    // Where the comment lines right above the line at start begin: they
    // speak of what follows them.
    [[nodiscard]] std::size_t leadStart(std::size_t start) const
    {
        while (start > 0) {
            const std::size_t previous = lineStart(start - 1);
            if (!commentLine(previous)) break;
            start = previous;
        }
        return start;
    }

    [[nodiscard]] std::string_view text() const { return fText; }

private:
    std::string_view fText;
    std::vector<std::size_t> fLineStarts;
};

struct TEdit {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

std::string panelText(const TPanelFormat& panel)
{
    return "[[panel]]\ntype = " + tomlQuoted(panel.dataType) + "\nlimit = " + tomlQuoted(panel.limit) + '\n';
}

std::string entriesText(const TDb& userStruct)
{
    std::string text = "[";
    for (std::size_t i = 0; i < userStruct.Value.size(); ++i) {
        if (i > 0) text += ", ";
        text += tomlQuoted(i < userStruct.shapes.size() ? entryText(userStruct.Value[i], userStruct.shapes[i])
                                                        : std::string(primitiveTypeName(userStruct.Value[i])));
    }
    return text + ']';
}

std::string structText(const TDb& userStruct)
{
    return "[[struct]]\nname = " + tomlQuoted(userStruct.Key) + '\n' +
           (userStruct.bitsFromLeast ? "bit-order = \"least\"\n" : "") + "entries = " + entriesText(userStruct) + '\n';
}

// Edits the old text of a format into the text of another, change by change.
class TInPlaceEditor {
public:
    TInPlaceEditor(std::string_view old, const toml::table& root, const TFormat& oldFormat,
                   const TPanelOrigins* origins)
        : fPlaces(old)
        , fRoot(root)
        , fOld(oldFormat)
        , fOrigins(origins)
    {}

    std::optional<std::string> edit(const TFormat& format)
    {
        collectHeaders();
        if (!editChoice("display", fOld.displayFormat != format.displayFormat, format.displayFormat != dfBase10,
                        displayFormatName(format.displayFormat)))
            return std::nullopt;
        if (!editChoice("byte-order", fOld.byteOrder != format.byteOrder, format.byteOrder != TByteOrder::Little,
                        byteOrderName(format.byteOrder)))
            return std::nullopt;
        const bool structs = editArray<TDb>("struct", fOld.userStructs, format.userStructs, structText,
                                            [this](const toml::table& table, const TDb& was, const TDb& now) {
                                                if (was.Key != now.Key)
                                                    replaceValue(table.get("name"), tomlQuoted(now.Key));
                                                if (was.Value != now.Value || was.shapes != now.shapes)
                                                    replaceValue(table.get("entries"), entriesText(now));
                                                // A key to add or drop: the file is written anew.
                                                if (was.bitsFromLeast != now.bitsFromLeast) fFailed = true;
                                            });
        const auto editPanel = [this](const toml::table& table, const TPanelFormat& was, const TPanelFormat& now) {
            if (was.dataType != now.dataType) replaceValue(table.get("type"), tomlQuoted(now.dataType));
            if (was.limit != now.limit) replaceValue(table.get("limit"), tomlQuoted(now.limit));
        };
        const bool panels =
            fOrigins && originsFit(*fOrigins, fOld.panels.size(), format.panels.size())
                ? editByOrigin<TPanelFormat>("panel", fOld.panels, format.panels, *fOrigins, panelText, editPanel)
                : editArray<TPanelFormat>("panel", fOld.panels, format.panels, panelText, editPanel);
        if (!structs || !panels || fFailed) return std::nullopt;

        // From the end, so the offsets before each edit still hold; edits at
        // one place keep the order they were made in.
        std::stable_sort(fEdits.begin(), fEdits.end(),
                         [](const TEdit& a, const TEdit& b) { return a.begin < b.begin; });
        std::string text(fPlaces.text());
        for (auto it = fEdits.rbegin(); it != fEdits.rend(); ++it)
            text.replace(it->begin, it->end - it->begin, it->text);
        return text;
    }

private:
    [[nodiscard]] std::size_t beginOf(const toml::node& node) const { return fPlaces.offset(node.source().begin); }
    [[nodiscard]] std::size_t endOf(const toml::node& node) const { return fPlaces.offset(node.source().end); }

    // A table that a [[name]] line starts, rather than an inline one.
    [[nodiscard]] bool fromHeader(const toml::node& node) const
    {
        return node.is_table() && fPlaces.text().substr(beginOf(node), 2) == "[[";
    }

    void collectHeaders()
    {
        for (const char* name : {"struct", "panel"}) {
            const toml::array* array = fRoot.get_as<toml::array>(name);
            if (!array) continue;
            for (const toml::node& element : *array)
                if (fromHeader(element)) fHeaders.push_back(fPlaces.lineStart(beginOf(element)));
        }
        std::sort(fHeaders.begin(), fHeaders.end());
    }

    // From the comments above a table's header to those above the next one.
    [[nodiscard]] std::size_t spanBegin(const toml::node& table) const
    {
        return fPlaces.leadStart(fPlaces.lineStart(beginOf(table)));
    }
    [[nodiscard]] std::size_t spanEnd(const toml::node& table) const
    {
        const std::size_t header = fPlaces.lineStart(beginOf(table));
        const auto next = std::upper_bound(fHeaders.begin(), fHeaders.end(), header);
        return next == fHeaders.end() ? fPlaces.text().size() : fPlaces.leadStart(*next);
    }

    void replaceValue(const toml::node* node, std::string text)
    {
        if (!node) {
            fFailed = true;
            return;
        }
        fEdits.push_back({beginOf(*node), endOf(*node), std::move(text)});
    }

    void insert(std::size_t at, std::string text) { fEdits.push_back({at, at, std::move(text)}); }

    // Where a new top-level key goes: below the last one there is, else
    // below the comments that open the file (when a blank line ends them).
    [[nodiscard]] std::size_t rootKeyPlace() const
    {
        std::optional<std::size_t> last;
        for (auto&& [key, node] : fRoot) {
            if (const toml::array* array = node.as_array(); array && !array->empty() && fromHeader((*array)[0]))
                continue;
            last = std::max(last.value_or(0), endOf(node));
        }
        if (last) return fPlaces.nextLine(*last);
        std::size_t at = 0;
        while (at < fPlaces.text().size() && fPlaces.commentLine(at)) at = fPlaces.nextLine(at);
        const std::string_view rest = fPlaces.text().substr(at);
        return rest.empty() || rest.front() == '\n' || rest.starts_with("\r\n") ? at : 0;
    }

    bool editChoice(const char* key, bool changed, bool notDefault, std::string_view name)
    {
        if (!changed) return true;
        if (const toml::node* node = fRoot.get(key)) replaceValue(node, tomlQuoted(name));
        else if (notDefault) insert(rootKeyPlace(), std::string(key) + " = " + tomlQuoted(name) + '\n');
        return true;
    }

    // Tables that stay at the head and the tail are left alone; between
    // them, old and new tables pair up by place, and the rest are removed
    // or added where they stand.
    template <typename T, typename TextOf, typename EditPair>
    bool editArray(const char* name, const std::vector<T>& was, const std::vector<T>& now, TextOf textOf,
                   EditPair editPair)
    {
        const toml::array* array = fRoot.get_as<toml::array>(name);
        const std::size_t n = was.size(), m = now.size();
        if ((array ? array->size() : 0) != n) return false;
        std::size_t head = 0;
        while (head < std::min(n, m) && was[head] == now[head]) ++head;
        std::size_t tail = 0;
        while (tail < std::min(n, m) - head && was[n - 1 - tail] == now[m - 1 - tail]) ++tail;
        const std::size_t pairs = std::min(n, m) - head - tail;
        for (std::size_t i = head; i < head + pairs; ++i) {
            const toml::table* table = (*array)[i].as_table();
            if (!table) return false;
            editPair(*table, was[i], now[i]);
        }
        if (n == m) return true;
        // Adding or removing tables needs [[name]] sections to add or cut.
        for (std::size_t i = 0; i < n; ++i)
            if (!fromHeader((*array)[i])) return false;
        const std::size_t from = head + pairs;
        if (n > m) {
            for (std::size_t i = from; i < n - tail; ++i) {
                const toml::node& table = (*array)[i];
                fEdits.push_back({spanBegin(table), spanEnd(table), {}});
            }
            return true;
        }
        std::string added;
        if (from < n) {
            // Above the first table of the tail, and its comments.
            for (std::size_t i = from; i < m - tail; ++i) added += textOf(now[i]) + '\n';
            insert(spanBegin((*array)[from]), std::move(added));
            return true;
        }
        appendTables(array, n, std::span<const T>(now).subspan(from), textOf);
        return true;
    }

    // Tables added after every old one: after the last, or at the end of the
    // text with a blank line above each, as Tessary writes them.
    template <typename T, typename TextOf>
    void appendTables(const toml::array* array, std::size_t n, std::span<const T> tables, TextOf textOf)
    {
        const std::size_t at = n > 0 ? spanEnd((*array)[n - 1]) : fPlaces.text().size();
        std::string added;
        if (at == fPlaces.text().size()) {
            if (!fPlaces.text().empty() && !fPlaces.text().ends_with('\n')) added += '\n';
            for (std::size_t i = 0; i < tables.size(); ++i) {
                if (i > 0 || !fPlaces.text().empty()) added += '\n';
                added += textOf(tables[i]);
            }
        } else {
            for (const T& table : tables) added += textOf(table) + '\n';
        }
        insert(at, std::move(added));
    }

    [[nodiscard]] static bool originsFit(const TPanelOrigins& origins, std::size_t was, std::size_t now)
    {
        if (origins.size() != now) return false;
        std::optional<std::size_t> last;
        for (const std::optional<std::size_t>& origin : origins) {
            if (!origin) continue;
            if (*origin >= was || (last && *origin <= *last)) return false;
            last = origin;
        }
        return true;
    }

    // Each new table that continues an old one edits it in place, comments
    // and all; old tables none continues are removed, and added ones go
    // above the next table that stays, or after the last.
    template <typename T, typename TextOf, typename EditPair>
    bool editByOrigin(const char* name, const std::vector<T>& was, const std::vector<T>& now,
                      const TPanelOrigins& origins, TextOf textOf, EditPair editPair)
    {
        const toml::array* array = fRoot.get_as<toml::array>(name);
        const std::size_t n = was.size(), m = now.size();
        if ((array ? array->size() : 0) != n) return false;
        std::vector<char> kept(n, 0);
        std::size_t continued = 0;
        for (const std::optional<std::size_t>& origin : origins)
            if (origin) {
                kept[*origin] = 1;
                ++continued;
            }
        // Adding or removing tables needs [[name]] sections to add or cut.
        if (continued != n || continued != m)
            for (std::size_t i = 0; i < n; ++i)
                if (!fromHeader((*array)[i])) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!kept[i]) fEdits.push_back({spanBegin((*array)[i]), spanEnd((*array)[i]), {}});
        std::string added;
        std::size_t trailing = 0;  // the first of the added tables after the last one kept
        for (std::size_t j = 0; j < m; ++j) {
            if (!origins[j]) {
                added += textOf(now[j]) + '\n';
                continue;
            }
            trailing = j + 1;
            const toml::node& node = (*array)[*origins[j]];
            const toml::table* table = node.as_table();
            if (!table) return false;
            if (!added.empty()) insert(spanBegin(node), std::exchange(added, {}));
            editPair(*table, was[*origins[j]], now[j]);
        }
        // The added tables after the last one kept.
        if (trailing < m) appendTables(array, n, std::span<const T>(now).subspan(trailing), textOf);
        return true;
    }

    TPlaces fPlaces;
    const toml::table& fRoot;
    const TFormat& fOld;
    const TPanelOrigins* fOrigins;
    std::vector<std::size_t> fHeaders;  // line starts of every [[...]] line, in order
    std::vector<TEdit> fEdits;
    bool fFailed = false;
};

std::vector<std::string> commentsLost(std::string_view old, std::string_view now)
{
    std::map<std::string, int> kept;
    for (std::string& comment : tomlComments(now)) ++kept[std::move(comment)];
    std::vector<std::string> lost;
    for (std::string& comment : tomlComments(old)) {
        int& count = kept[comment];
        if (count > 0) --count;
        else lost.push_back(std::move(comment));
    }
    return lost;
}

}  // namespace

std::vector<std::string> tomlComments(std::string_view text)
{
    std::vector<std::string> comments;
    std::size_t i = 0;
    const auto at = [&](std::string_view what) { return text.substr(i).starts_with(what); };
    // Past the closing quotes of a multi-line string: up to two more quotes
    // belong to its content.
    const auto closeMultiline = [&](char quote) {
        i += 3;
        for (int extra = 0; extra < 2 && i < text.size() && text[i] == quote; ++extra) ++i;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#') {
            std::size_t end = text.find('\n', i);
            if (end == std::string_view::npos) end = text.size();
            std::size_t stop = end;
            if (stop > i && text[stop - 1] == '\r') --stop;
            comments.emplace_back(text.substr(i, stop - i));
            i = end;
        } else if (at("\"\"\"") || at("'''")) {
            const char quote = c;
            const std::string_view close = quote == '"' ? "\"\"\"" : "'''";
            i += 3;
            while (i < text.size() && !at(close)) i += quote == '"' && text[i] == '\\' ? 2 : 1;
            if (i < text.size()) closeMultiline(quote);
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < text.size() && text[i] != c && text[i] != '\n') i += c == '"' && text[i] == '\\' ? 2 : 1;
            if (i < text.size() && text[i] == c) ++i;
        } else {
            ++i;
        }
    }
    return comments;
}

std::optional<TFormatSavePlan> planFormatSave(std::optional<std::string_view> old, const TFormat& format,
                                              std::string_view file, std::string* why, const TPanelOrigins* origins)
{
    std::optional<std::string> fresh = formatToText(format, why);
    if (!fresh) return std::nullopt;
    TFormatSavePlan plan;
    const auto rewrite = [&] {
        plan.rewritten = true;
        plan.text = std::move(*fresh);
        if (old) plan.lostComments = commentsLost(*old, plan.text);
    };
    if (!old) {
        plan.text = std::move(*fresh);
        return plan;
    }

    const TFormatFileRead read = parseFormatText(*old, file);
    if (!read.ok()) {
        plan.oldError = read.error.text();
        rewrite();
        return plan;
    }
    if (*read.format == format) {
        plan.text = std::string(*old);
        plan.unchanged = true;
        return plan;
    }
    toml::parse_result parsed = toml::parse(*old, file);
    if (parsed) {
        std::optional<std::string> edited = TInPlaceEditor(*old, parsed.table(), *read.format, origins).edit(format);
        // Whatever the edits did, the file must read back as the format.
        if (edited) {
            const TFormatFileRead check = parseFormatText(*edited, file);
            if (check.ok() && *check.format == format) {
                plan.text = std::move(*edited);
                plan.lostComments = commentsLost(*old, plan.text);
                return plan;
            }
        }
    }
    rewrite();
    // Named only where no comment is: a file Tessary wrote has no layout of its own.
    const std::optional<std::string> own = formatToText(*read.format);
    plan.layoutLost = plan.lostComments.empty() && (!own || *own != *old);
    return plan;
}

}  // namespace tessary
