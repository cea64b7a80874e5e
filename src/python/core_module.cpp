// tessary._core: the run planned by the Qt-free core, its readings handed to
// Python as plain arrays; tessary/__init__.py makes numpy values of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dump/dump_run.h"
#include "find/byte_pattern.h"
#include "find/find_query.h"
#include "find/find_search.h"
#include "interp/file_source.h"
#include "interp/text_interp.h"
#include "interp/type_names.h"
#include "run/catalog.h"
#include "run/format_file.h"
#include "run/message_text.h"
#include "run/panel_notes.h"
#include "run/reading_path.h"
#include "run/run_planner.h"
#include "run/run_texts.h"

namespace py = pybind11;
using namespace tessary;

namespace {

// Python's classes for the two failures; set when the module is made.
py::object gFormatError;
py::object gReadError;

[[noreturn]] void raise(const py::object& type, const std::string& text)
{
    PyErr_SetString(type.ptr(), text.c_str());
    throw py::error_already_set();
}

// What a reading holds, as the Python side tells values apart.
enum class TReadingKind : std::uint8_t { Number, Struct, Text, Skip, Unknown };

TReadingKind kindOf(const TPanelPlan& plan)
{
    if (plan.skip) return TReadingKind::Skip;
    if (plan.interpreter == &structInterpreter) return TReadingKind::Struct;
    if (plan.interpreter == &textInterpreter) return TReadingKind::Text;
    for (const TInterpreter& type : typeInterpreters)
        if (plan.interpreter == &type) return TReadingKind::Number;
    return TReadingKind::Unknown;
}

const char* kindName(TReadingKind kind)
{
    switch (kind) {
    case TReadingKind::Number: return "number";
    case TReadingKind::Struct: return "struct";
    case TReadingKind::Text: return "text";
    case TReadingKind::Skip: return "skip";
    case TReadingKind::Unknown: break;
    }
    return "unknown";
}

std::optional<TTypeIndex> typeOf(const TPanelPlan& plan)
{
    for (std::size_t i = 0; i < typeInterpreters.size(); ++i)
        if (plan.interpreter == &typeInterpreters[i]) return static_cast<TTypeIndex>(i);
    return std::nullopt;
}

// Every reading of one of the format's own panels, in the order of the file.
struct TPanelReadings {
    std::optional<TPanelPlan> first;  // what they share: type, entries, layout
    std::vector<std::uint64_t> start;
    std::vector<std::int64_t> count;
    std::vector<std::int64_t> record;
    std::vector<std::uint64_t> elementSize;
    std::vector<std::uint8_t> bigEndian;
    std::vector<std::uint8_t> terminated;
    // Inside blocks, the elements around each reading.
    std::vector<std::shared_ptr<const TReadingPath>> paths;
};

// Messages as tessary-dump's, without its name in front.
std::string openFailure(const std::string& path, TOpenError error, int cause)
{
    return escaped(path) + ": " +
           (error == TOpenError::Other && cause != 0 ? std::strerror(cause) : std::string(openErrorText(error)));
}

std::string shortReadText(const std::string& path, std::uint64_t end, int error, std::uint64_t size)
{
    if (error != 0) return escaped(path) + ": cannot read byte " + std::to_string(end) + ": " + std::strerror(error);
    return escaped(path) + ": the file ended at byte " + std::to_string(end) + ", before the " + std::to_string(size) +
           " bytes its size promised";
}

TByteOrder orderNamed(const std::string& name)
{
    if (name == "little") return TByteOrder::Little;
    if (name == "big") return TByteOrder::Big;
    throw py::value_error("byte_order must be \"little\" or \"big\", not \"" + name + "\"");
}

// NAME: [ENTRY, ...] as tessary-dump's --struct NAME=ENTRY,... reads it.
TDb structOf(const std::string& name, const std::vector<std::string>& entries)
{
    TDb userStruct{name, {}};
    for (const std::string& text : entries) {
        const std::optional<TParsedEntry> parsed = parseEntry(text);
        if (!parsed) raise(gFormatError, "struct " + escaped(name) + ": not an entry: \"" + escaped(text) + "\"");
        if (!appendParsedEntry(userStruct, *parsed))
            raise(gFormatError,
                  "struct " + escaped(name) + ": names two entries alike: \"" + escaped(parsed->shape.name) + "\"");
    }
    tidyShapes(userStruct);
    return userStruct;
}

class TCoreFile {
public:
    TCoreFile(const std::string& path, const std::optional<std::string>& formatPath,
              const std::optional<std::vector<std::pair<std::string, std::string>>>& panels,
              const std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>>& structs,
              const std::optional<std::string>& byteOrder)
        : fPath(path)
    {
        if (formatPath) {
            TFormatFileRead read = readFormatFile(*formatPath);
            if (!read.ok()) raise(gFormatError, read.error.text());
            if (read.limitError && !panels) raise(gFormatError, read.limitError->text());
            fFormat = std::move(*read.format);
        }
        if (panels) {
            fFormat.panels.clear();
            for (std::size_t k = 0; k < panels->size(); ++k) {
                const TPanelFormat panel{(*panels)[k].first, (*panels)[k].second};
                if (const std::optional<TLimitError> error = checkPanelLimit(panel, static_cast<std::int64_t>(k) + 1))
                    raise(gFormatError, TPlanLimitError{k, *error}.text(escaped(panel.limit)));
                fFormat.panels.push_back(panel);
            }
        }
        if (fFormat.panels.empty()) fFormat.panels = kDefaultFormat;
        if (structs) {
            // A struct given here replaces the format file's of that name.
            for (const auto& [name, entries] : *structs) {
                TDb given = structOf(name, entries);
                const auto same =
                    std::find_if(fFormat.userStructs.begin(), fFormat.userStructs.end(),
                                 [&](const TDb& held) { return asciiUpper(held.Key) == asciiUpper(name); });
                if (same != fFormat.userStructs.end()) *same = std::move(given);
                else fFormat.userStructs.push_back(std::move(given));
            }
        }
        if (byteOrder) fFormat.byteOrder = orderNamed(*byteOrder);

        TOpenError error = TOpenError::None;
        int cause = 0;
        fFile = TFileSource::open(path, &error, TFileLock::None, &cause);
        if (!fFile) raise(gReadError, openFailure(path, error, cause));
        for (const TPanelNote& note : panelNotes(fFormat.panels, fFormat.userStructs, fFormat.blocks))
            fNotes.push_back(note.text);
        startPlan();
    }

    [[nodiscard]] std::uint64_t size() const { return fFile->size(); }
    [[nodiscard]] std::size_t panelCount() const { return fFormat.panels.size(); }
    // Each block: its name, where its panels begin among all, how many.
    [[nodiscard]] py::list blocks() const
    {
        py::list out;
        for (std::size_t b = 0; b < fProgram->blockCount(); ++b)
            out.append(py::make_tuple(fProgram->blockName(b), fProgram->first(b), fProgram->count(b)));
        return out;
    }
    [[nodiscard]] bool limitNotReached()
    {
        planAll();
        return fLimitNotReached;
    }
    // A panel's type and limit, as the format gives them: nothing planned.
    [[nodiscard]] py::tuple panelTexts(std::size_t k) const
    {
        if (k >= fProgram->size()) throw py::index_error("no panel " + std::to_string(k + 1));
        return py::make_tuple(fProgram->panel(k).dataType, fProgram->panel(k).limit);
    }
    [[nodiscard]] const std::vector<std::string>& notes() const { return fNotes; }
    [[nodiscard]] std::string byteOrder() const { return std::string(byteOrderName(fFormat.byteOrder)); }

    // What panel k is and how it reads, for the Python side's Panel.
    [[nodiscard]] py::dict panelInfo(std::size_t k)
    {
        const TPanelReadings& panel = readings(k);
        py::dict info;
        info["type"] = fProgram->panel(k).dataType;
        info["limit"] = fProgram->panel(k).limit;
        info["readings"] = panel.start.size();
        if (!panel.first) {
            info["kind"] = "none";
            return info;
        }
        const TPanelPlan& first = *panel.first;
        const TReadingKind kind = kindOf(first);
        info["kind"] = kindName(kind);
        info["text_z"] = first.textZ;
        info["bits_from_least"] = first.bitsFromLeast;
        if (const std::optional<TTypeIndex> type = typeOf(first)) info["type_name"] = kTypeTable[*type].name;
        if (kind == TReadingKind::Struct && first.structEntries) info["entries"] = entries(first);
        return info;
    }

    // The readings of panel k as arrays: start, count, record, element size,
    // big-endian, TextZ terminated.
    [[nodiscard]] py::tuple readingArrays(std::size_t k)
    {
        const TPanelReadings& panel = readings(k);
        return py::make_tuple(asArray(panel.start), asArray(panel.count), asArray(panel.record),
                              asArray(panel.elementSize), asArray(panel.bigEndian), asArray(panel.terminated));
    }

    // Where each reading of panel k is, as tessary-dump's headers name it:
    // "panel 2 › Chunk 0 › panel 3".
    [[nodiscard]] std::vector<std::string> readingPlaces(std::size_t k)
    {
        const TPanelReadings& panel = readings(k);
        std::vector<std::string> places;
        places.reserve(panel.start.size());
        TPanelPlan plan;
        plan.panel = k;
        for (std::size_t i = 0; i < panel.start.size(); ++i) {
            plan.record = panel.record[i];
            plan.path = i < panel.paths.size() ? panel.paths[i] : nullptr;
            places.push_back(readingPlace(*fProgram, plan));
        }
        return places;
    }

    // The bytes of `count` elements of `size` bytes from each of starts (and
    // counts of them from each), one after another, read as the dump reads.
    [[nodiscard]] py::array_t<std::uint8_t> gather(const py::array_t<std::uint64_t, py::array::c_style>& starts,
                                                   const py::array_t<std::int64_t, py::array::c_style>& counts,
                                                   std::uint64_t size) const
    {
        const std::size_t n = static_cast<std::size_t>(starts.size());
        if (static_cast<std::size_t>(counts.size()) != n) throw py::value_error("starts and counts differ in length");
        const std::uint64_t* s = starts.data();
        const std::int64_t* c = counts.data();
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < n; ++i) total += static_cast<std::uint64_t>(std::max<std::int64_t>(c[i], 0)) * size;
        py::array_t<std::uint8_t> out(static_cast<py::ssize_t>(total));
        std::uint8_t* to = out.mutable_data();
        std::optional<std::string> failure;
        {
            py::gil_scoped_release release;
            // Small readings close together are many: a window of the file is
            // read at once and copied from.
            constexpr std::uint64_t kWindow = std::uint64_t{1} << 20;
            std::vector<std::uint8_t> window;
            std::uint64_t windowStart = 0;
            std::uint64_t windowEnd = 0;
            for (std::size_t i = 0; i < n && !failure; ++i) {
                const std::uint64_t bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(c[i], 0)) * size;
                if (bytes == 0) continue;
                const std::uint64_t from = s[i];
                if (from >= windowStart && from + bytes <= windowEnd) {
                    std::memcpy(to, window.data() + (from - windowStart), bytes);
                } else if (bytes >= kWindow) {
                    const TReadOutcome read = fFile->readAtChecked(from, to, bytes);
                    if (read.delivered < bytes)
                        failure = shortReadText(fPath, from + read.delivered, read.error, fFile->size());
                } else {
                    const std::uint64_t want = std::min(kWindow, fFile->size() - std::min(from, fFile->size()));
                    window.resize(std::max(want, bytes));
                    const TReadOutcome read = fFile->readAtChecked(from, window.data(), window.size());
                    windowStart = from;
                    windowEnd = from + read.delivered;
                    if (read.delivered < bytes)
                        failure = shortReadText(fPath, from + read.delivered, read.error, fFile->size());
                    else std::memcpy(to, window.data(), bytes);
                }
                to += bytes;
            }
        }
        if (failure) raise(gReadError, *failure);
        return out;
    }

    // The bit field of `width` bits from bit `bit` of each row of covering
    // bytes, as the display reads it: unsigned, or two's complement.
    [[nodiscard]] static py::array bitField(const py::array_t<std::uint8_t, py::array::c_style>& rows,
                                            std::uint32_t bit, std::uint32_t width, bool fromLeast, bool isSigned)
    {
        if (rows.ndim() != 2 || width == 0 || width > 64 || (bit + width + 7) / 8 > rows.shape(1))
            throw py::value_error("rows do not hold the bit field");
        const auto n = static_cast<std::size_t>(rows.shape(0));
        const auto stride = static_cast<std::size_t>(rows.shape(1));
        py::array_t<std::uint64_t> out(static_cast<py::ssize_t>(n));
        std::uint64_t* to = out.mutable_data();
        const std::uint8_t* from = rows.data();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t bits = bitFieldBits(from + i * stride, bit, width, fromLeast);
            to[i] = isSigned ? static_cast<std::uint64_t>(bitFieldSigned(bits, width)) : bits;
        }
        if (isSigned) return out.view("int64");
        return out;
    }

    // count bytes from offset, all of them or ReadError.
    [[nodiscard]] py::bytes read(std::uint64_t offset, std::size_t count) const
    {
        std::string bytes(count, '\0');
        const TReadOutcome read = fFile->readAtChecked(offset, bytes.data(), count);
        if (read.delivered < count)
            raise(gReadError, shortReadText(fPath, offset + read.delivered, read.error, fFile->size()));
        return py::bytes(bytes);
    }

    // Every offset of query's matches, as tessary-dump --find prints them.
    [[nodiscard]] py::array_t<std::uint64_t> find(const std::string& query, const std::optional<std::string>& order,
                                                  unsigned jobs) const
    {
        const TFindQueryParse parse = parseFindQuery(query);
        if (!parse.ok()) raise(gFormatError, "bad query: " + parse.errorText());
        const TBytePattern pattern(parse.query->pattern(order ? orderNamed(*order) : fFormat.byteOrder));
        const std::vector<TFindRange> ranges = wholeSourceRanges(fFile->size(), pattern.size());
        TFindSettings settings;
        settings.jobs = std::max(1U, jobs);
        std::vector<std::uint64_t> found;
        TFindEnd end;
        {
            py::gil_scoped_release release;
            end = findAll(*fFile, pattern, ranges, settings, [&](std::uint64_t offset) {
                found.push_back(offset);
                return true;
            });
        }
        if (end.readError)
            raise(gReadError, shortReadText(fPath, end.readError->end, end.readError->error, fFile->size()));
        return asArray(found);
    }

private:
    template <typename T>
    static py::array_t<T> asArray(const std::vector<T>& values)
    {
        py::array_t<T> out(static_cast<py::ssize_t>(values.size()));
        if (!values.empty()) std::memcpy(out.mutable_data(), values.data(), values.size() * sizeof(T));
        return out;
    }

    // Panel k's readings, planned as far as they need: a panel of the
    // format's own read once (outside records) is whole as soon as the run
    // has passed it; any other once the run has ended.
    [[nodiscard]] const TPanelReadings& readings(std::size_t k)
    {
        if (k >= fReadings.size()) throw py::index_error("no panel " + std::to_string(k + 1));
        const bool once = k < fOnce.size() && fOnce[k];
        while (fPlanner && (!once || fPassed <= k)) step();
        // What the run read before it stopped at a limit stands.
        if (fError && !(once && (k < fPassed || !fReadings[k].start.empty()))) raise(gFormatError, *fError);
        return fReadings[k];
    }

    void planAll()
    {
        while (fPlanner) step();
        if (fError) raise(gFormatError, *fError);
    }

    // Each entry: type name, kind, width, own byte order, name, byte, bit, bytes.
    static py::list entries(const TPanelPlan& plan)
    {
        const std::vector<TTypeIndex>& types = *plan.structEntries;
        const std::span<const TEntryShape> shapes =
            plan.entryShapes ? std::span<const TEntryShape>(*plan.entryShapes) : std::span<const TEntryShape>();
        const TStructLayout layout = plan.structLayout ? *plan.structLayout : structLayout(types, shapes);
        py::list out;
        for (std::size_t i = 0; i < types.size(); ++i) {
            const TEntryShape shape = i < shapes.size() ? shapes[i] : TEntryShape{};
            const char* kind = shape.kind == TEntryKind::Number ? "number"
                               : shape.kind == TEntryKind::Text ? "text"
                               : shape.kind == TEntryKind::Bits ? "bits"
                                                                : "sbits";
            py::object order = py::none();
            if (shape.byteOrder) order = py::str(std::string(byteOrderName(*shape.byteOrder)));
            const TEntryPlace& place = layout.places[i];
            out.append(py::make_tuple(kTypeTable[types[i]].name, kind, shape.width, order, shape.name, place.byte,
                                      place.bit, place.bytes));
        }
        return out;
    }

    void startPlan()
    {
        fProgram.emplace(fFormat.panels, fFormat.blocks, fFormat.userStructs);
        fReadings.resize(fProgram->size());
        // The format's own panels outside Repeat ... End: each read once.
        const std::size_t own = fProgram->count(TFormatProgram::kMain);
        fOnce.assign(own, 0);
        const TFormatBlocks& structure = fProgram->structure();
        bool matched = !structure.unmatched;
        for (std::size_t k = 0, depth = 0; k < own && matched; ++k) {
            if (structure.kinds[k] == TPanelKind::End && depth > 0) --depth;
            fOnce[k] = depth == 0 && structure.kinds[k] != TPanelKind::Repeat && structure.kinds[k] != TPanelKind::End;
            if (structure.kinds[k] == TPanelKind::Repeat) ++depth;
        }
        fLimits = std::make_unique<TLimitCache>();
        fPlanner = std::make_unique<TRunPlanner>(*fFile, fFormat.panels, fFormat.userStructs,
                                                 TRunSettings{fFormat.displayFormat, ".", fFormat.byteOrder},
                                                 fLimits.get(), fFormat.blocks);
    }

    // One reading more, or the end of the run.
    void step()
    {
        // The planner's own, not a copy: what is kept of it is taken below.
        const TPanelPlan* reading = fPlanner->nextReading();
        if (!reading) {
            if (fPlanner->limitError())
                fError =
                    limitErrorText(*fPlanner->limitError(), fPlanner->program().panel(fPlanner->limitError()->panel));
            fLimitNotReached = fPlanner->limitNotReached();
            // Without a fault every panel is whole; with one, those before it.
            if (!fError) fPassed = fOnce.size();
            fPlanner.reset();
            fLimits.reset();
            return;
        }
        // The panel of the format's own stack that this reading is part of.
        const TReadingPath* root = reading->path.get();
        while (root && root->parent) root = root->parent.get();
        const std::size_t own = root ? root->panel : reading->panel;
        if (own < fOnce.size()) fPassed = std::max(fPassed, own + (fOnce[own] ? 1 : 0));
        // A sized element's bytes left over are no panel's values.
        if (reading->leftover || reading->panel >= fReadings.size()) return;
        TPanelReadings& panel = fReadings[reading->panel];
        if (reading->path) {
            // Only block panels' readings have paths; the format's have none.
            panel.paths.resize(panel.start.size());
            panel.paths.push_back(reading->path);
        }
        if (!panel.first) panel.first = *reading;
        panel.start.push_back(reading->start);
        panel.count.push_back(reading->skip ? 0 : reading->count);
        panel.record.push_back(reading->record);
        panel.elementSize.push_back(reading->skip ? reading->skipBytes : reading->elementSize);
        panel.bigEndian.push_back(reading->byteOrder == TByteOrder::Big ? 1 : 0);
        panel.terminated.push_back(reading->terminated ? 1 : 0);
    }

    std::string fPath;
    TFormat fFormat;
    std::shared_ptr<TFileSource> fFile;
    // Every panel a run reads, the blocks' too, by its place in this table.
    std::optional<TFormatProgram> fProgram;
    std::vector<TPanelReadings> fReadings;
    std::vector<std::string> fNotes;
    // The run, planned as far as the panels asked for need; gone once it ended.
    std::unique_ptr<TLimitCache> fLimits;
    std::unique_ptr<TRunPlanner> fPlanner;
    std::vector<char> fOnce;
    // The format's own panels before this one are read whole.
    std::size_t fPassed = 0;
    std::optional<std::string> fError;
    bool fLimitNotReached = false;
};

}  // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "The Qt-free core of Tessary: a run planned over a file (see the tessary package).";
    gFormatError = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("tessary.FormatError",
                                  "A format that cannot run: a format file's fault (FILE:LINE:COLUMN: message), "
                                  "a limit's or a struct's.",
                                  PyExc_ValueError, nullptr));
    gReadError = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "tessary.ReadError", "A file that cannot be opened, or that delivered fewer bytes than its size promised.",
        PyExc_OSError, nullptr));
    m.attr("FormatError") = gFormatError;
    m.attr("ReadError") = gReadError;
    m.attr("LIMIT_NOT_REACHED") = std::string(run_texts::kLimitNotReached);

    py::class_<TCoreFile>(m, "CoreFile")
        .def(py::init<const std::string&, const std::optional<std::string>&,
                      const std::optional<std::vector<std::pair<std::string, std::string>>>&,
                      const std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>>&,
                      const std::optional<std::string>&>(),
             py::arg("path"), py::arg("format"), py::arg("panels"), py::arg("structs"), py::arg("byte_order"))
        .def_property_readonly("size", &TCoreFile::size)
        .def_property_readonly("panel_count", &TCoreFile::panelCount)
        .def("blocks", &TCoreFile::blocks)
        .def("places", &TCoreFile::readingPlaces, py::arg("k"))
        .def("panel_texts", &TCoreFile::panelTexts, py::arg("k"))
        .def_property_readonly("limit_not_reached", &TCoreFile::limitNotReached)
        .def_property_readonly("notes", &TCoreFile::notes)
        .def_property_readonly("byte_order", &TCoreFile::byteOrder)
        .def("panel_info", &TCoreFile::panelInfo, py::arg("k"))
        .def("readings", &TCoreFile::readingArrays, py::arg("k"))
        .def("gather", &TCoreFile::gather, py::arg("starts"), py::arg("counts"), py::arg("size"))
        .def("read", &TCoreFile::read, py::arg("offset"), py::arg("count"))
        .def_static("bit_field", &TCoreFile::bitField, py::arg("rows"), py::arg("bit"), py::arg("width"),
                    py::arg("from_least"), py::arg("signed"))
        .def("find", &TCoreFile::find, py::arg("query"), py::arg("byte_order"), py::arg("jobs"));
}
