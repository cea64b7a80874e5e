// Format files: what is written reads back as the same format, what is
// wrong is reported at its line and column, and a failed save keeps the
// earlier file.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "interp/type_names.h"
#include "run/format_file.h"

namespace tessary {
namespace {

std::string describe(const TFormat& format)
{
    std::string text = "display " + std::to_string(displayFormatIndex(format.displayFormat)) +
                       (format.byteOrder == TByteOrder::Big ? " big" : " little");
    for (const TDb& s : format.userStructs) {
        text += " struct<" + s.Key + ">";
        for (const TTypeIndex t : s.Value) text += ' ' + std::to_string(t);
    }
    for (const TPanelFormat& p : format.panels) text += " panel<" + p.dataType + "|" + p.limit + ">";
    return text;
}

TFormat withPanels(std::vector<TPanelFormat> panels)
{
    TFormat format;
    format.panels = std::move(panels);
    return format;
}

// Every primitive type once, in index order.
TDb everyType()
{
    TDb all{"All", {}};
    for (std::size_t i = 0; i < kTypeCount; ++i) all.Value.push_back(static_cast<TTypeIndex>(i));
    return all;
}

std::vector<TFormat> roundTripFormats()
{
    std::vector<TFormat> formats;
    formats.push_back(TFormat{});
    formats.push_back(TFormat{dfBase10, TByteOrder::Little, {{"Pair", {tiInt8, tiUInt32}}, {"", {}}, everyType()}, {}});
    for (const TDisplayFormat display : {dfBase10, dfHex, dfBinary})
        for (const TByteOrder order : {TByteOrder::Little, TByteOrder::Big})
            formats.push_back(TFormat{display, order, {{"P", {tiDouble}}}, {{"P", "EOF"}}});
    formats.push_back(withPanels({{"", ""}, {" uInt8 ", " 5 "}, {"pAIR", "$10"}, {"nothing", "-x1"}}));
    formats.push_back(withPanels({{"\"quoted\"", "'single'"}, {"back\\slash\\", "\\u0041"}, {"\"\"\"", "'''"}}));
    formats.push_back(
        withPanels({{"line\nbreak", "\r\n"}, {"tab\there", "\b\f"}, {std::string("nul\0byte", 8), "\x7f\x01\x1f"}}));
    formats.push_back(
        withPanels({{"Größe", "€"}, {"\xF0\x9F\x98\x80", "\xEF\xBB\xBF"}, {"# not a comment", "[panel]"}}));
    // Names that look like other keys or syntax stay texts.
    formats.push_back(TFormat{dfHex,
                              TByteOrder::Big,
                              {{"name = \"x\"", {tiExtended}}, {"[[struct]]", {tiInt8, tiInt8}}, {"Ünï\ncode", {}}},
                              {{"[[struct]]", "limit = 3"}, {"Int8", "12"}}});
    formats.push_back(withPanels(std::vector<TPanelFormat>(40, TPanelFormat{"uInt8", "1"})));
    return formats;
}

TEST(FormatFile, WrittenFormatsReadBackAsThemselves)
{
    for (const TFormat& format : roundTripFormats()) {
        SCOPED_TRACE(describe(format));
        std::string why;
        const std::optional<std::string> text = formatToText(format, &why);
        ASSERT_TRUE(text) << why;
        EXPECT_TRUE(text->starts_with("# Tessary format\n")) << *text;
        EXPECT_EQ(text->find("byte-order") != std::string::npos, format.byteOrder == TByteOrder::Big) << *text;
        const TFormatFileRead read = parseFormatText(*text, "f.toml");
        ASSERT_TRUE(read.ok()) << read.error.text() << "\n" << *text;
        EXPECT_EQ(*read.format, format) << describe(*read.format) << "\n" << *text;
    }
}

TEST(FormatFile, WritesTheDocumentedLayout)
{
    const TFormat format{
        dfHex, TByteOrder::Big, {{"Pair", {tiInt8, tiUInt32}}, {"Empty", {}}}, {{"pAIR", "2"}, {"uInt8", "EOF"}}};
    EXPECT_EQ(formatToText(format), "# Tessary format\n"
                                    "display = \"hex\"\n"
                                    "byte-order = \"big\"\n"
                                    "\n[[struct]]\nname = \"Pair\"\nentries = [\"Int8\", \"uInt32\"]\n"
                                    "\n[[struct]]\nname = \"Empty\"\nentries = []\n"
                                    "\n[[panel]]\ntype = \"pAIR\"\nlimit = \"2\"\n"
                                    "\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
}

TEST(FormatFile, EntriesAreWrittenWithTheirCanonicalNames)
{
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        const std::string_view name = primitiveTypeName(static_cast<TTypeIndex>(i));
        EXPECT_EQ(primitiveTypeIndex(name), static_cast<TTypeIndex>(i)) << name;
        // Mixed case, as the struct editor lists them, never the upper-case key.
        EXPECT_NE(name, typeNames[i]);
    }
    EXPECT_EQ(primitiveTypeName(static_cast<TTypeIndex>(kTypeCount)), "");
}

TEST(FormatFile, TextsThatTomlCannotHoldAreRefused)
{
    const struct {
        TFormat format;
        std::string why;
    } cases[] = {
        {withPanels({{"ok", "1"}, {"\xFF", "1"}}), "panel 2 has a text that is not valid UTF-8"},
        {withPanels({{"a", "\xC0\x80"}}), "panel 1 has a text that is not valid UTF-8"},          // overlong NUL
        {withPanels({{"\xED\xA0\x80", "1"}}), "panel 1 has a text that is not valid UTF-8"},      // a surrogate
        {withPanels({{"\xF4\x90\x80\x80", "1"}}), "panel 1 has a text that is not valid UTF-8"},  // past U+10FFFF
        {withPanels({{"\xE2\x82", "1"}}), "panel 1 has a text that is not valid UTF-8"},          // cut short
        {TFormat{dfBase10, TByteOrder::Little, {{"a", {}}, {"b\x80", {}}}, {}},
         "the name of struct 2 is not valid UTF-8"},
        {TFormat{dfBase10, TByteOrder::Little, {{"S", {tiInt8, static_cast<TTypeIndex>(kTypeCount)}}}, {}},
         "struct \"S\" has an entry of no type"},
        {TFormat{static_cast<TDisplayFormat>(3), TByteOrder::Little, {}, {}}, "no such display format"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(formatToText(c.format, &why), std::nullopt) << describe(c.format);
        EXPECT_EQ(why, c.why) << describe(c.format);
    }
}

TEST(FormatFile, ReadsWhatPeopleWrite)
{
    const struct {
        std::string text;
        TFormat format;
    } cases[] = {
        {"", TFormat{}},
        {"# nothing but a comment\n\n", TFormat{}},
        {"display = \"binary\"\nbyte-order = \"little\"", TFormat{dfBinary, TByteOrder::Little, {}, {}}},
        {"byte-order = \"big\"\n", TFormat{dfBase10, TByteOrder::Big, {}, {}}},
        // Integer limits in any TOML notation become decimal texts.
        {"[[panel]]\ntype = 'Int8'\nlimit = 12\n[[panel]]\ntype = \"x\"\nlimit = 0x10\n"
         "[[panel]]\ntype = \"y\"\nlimit = -3\n[[panel]]\ntype = \"z\"\nlimit = 1_000\n",
         withPanels({{"Int8", "12"}, {"x", "16"}, {"y", "-3"}, {"z", "1000"}})},
        // Literal and multi-line strings are strings too.
        {"[[panel]]\ntype = 'C:\\path'\nlimit = \"\"\"\nEOF\"\"\"\n", withPanels({{"C:\\path", "EOF"}})},
        {"panel = [{type = \"a\", limit = \"1\"}, {limit = 2, type = \"b\"}]\n", withPanels({{"a", "1"}, {"b", "2"}})},
        // Entry names in any letter case; the struct keeps its name as typed.
        {"[[struct]]\nname = \"pair \"\nentries = [\"INT8\", \"uint32\", \"eXtEnDeD\"]\n[[struct]]\nentries = []\nname "
         "= \"\"\n",
         TFormat{dfBase10, TByteOrder::Little, {{"pair ", {tiInt8, tiUInt32, tiExtended}}, {"", {}}}, {}}},
        {"\xEF\xBB\xBF"
         "display = \"hex\"\r\n",
         TFormat{dfHex, TByteOrder::Little, {}, {}}},
    };
    for (const auto& c : cases) {
        const TFormatFileRead read = parseFormatText(c.text, "f.toml");
        ASSERT_TRUE(read.ok()) << c.text << "\n" << read.error.text();
        EXPECT_EQ(*read.format, c.format) << c.text << "\n" << describe(*read.format);
    }
}

// The primitive types' names as messages list them: "Int8 uInt8 ...".
std::string typeList()
{
    std::string list;
    for (std::size_t i = 0; i < kTypeCount; ++i)
        list += (i > 0 ? " " : "") + std::string(primitiveTypeName(static_cast<TTypeIndex>(i)));
    return list;
}

struct TErrorCase {
    std::string text;
    int line;
    int column;
    std::string message;
};

TEST(FormatFile, ReportsWhereAndWhatIsWrong)
{
    const TErrorCase cases[] = {
        // TOML itself.
        {"display = \"hex\n", 1, 15, "Error while parsing string"},
        {"display = \"hex\"\ndisplay = \"hex\"\n", 2, 11, "cannot redefine existing string 'display'"},
        {"[[panel]\n", 1, 9, "expected ']', saw '\\n'"},
        // Table headers that toml++ checks by assertion only.
        {"[,panel]]\n", 1, 2, "expected bare key starting character or string delimiter, saw ','"},
        {"\n[[ #]]\n", 2, 4, "expected bare key starting character or string delimiter, saw '#'"},
        {"[\n", 1, 2, "expected bare key starting character or string delimiter"},
        {"\n\n  limit = \n", 3, 11, "expected value"},
        {"display = \"\xFF\"\n", 1, 11, "invalid utf-8"},
        // Letters where TOML expects blanks or keys.
        {"\xC3\xA9 = 1\n", 1, 1, "expected keys, tables, whitespace or comments, saw '\xC3\xA9'"},
        {"display = \"hex\" \xEF\xBA\xBF\n", 1, 17, "expected a comment or whitespace"},
        {"[[panel]]\ntype = \"a\"\nlimit = 1\n\xE3\x81\x82\n", 4, 1, "saw '\xE3\x81\x82'"},
        // Raw control characters, in a table header too.
        {"[\x13[panel]]\n", 1, 2, "saw '\\u0013'"},
        {"display = \"hex\"\n# \x7F\n", 2, 3, "control characters other than TAB (U+0009) are explicitly prohibited"},
        {"\xEF\xBB\xBF[[panel]]\ntype = \"\xC3\xA9\x01\"\n", 2, 10, "unescaped control characters"},
        {"a = \"\xC3\"\n\x01", 1, 5, "invalid utf-8"},
        // Keys and their values.
        {"colour = \"red\"\n", 1, 1, "unknown key \"colour\""},
        {"display = \"hex\"\nDisplay = \"hex\"\n", 2, 1, "unknown key \"Display\""},
        {"display = \"HEX\"\n", 1, 11, "display must be \"base10\", \"hex\" or \"binary\", not \"HEX\""},
        {"display = 16\n", 1, 11, "display must be a string, not an integer"},
        {"byte-order = \"middle\"\n", 1, 14, "byte-order must be \"little\" or \"big\", not \"middle\""},
        {"byte-order = true\n", 1, 14, "byte-order must be a string, not a boolean"},
        {"[panel]\ntype = \"a\"\n", 1, 1, "panel must be an array of tables ([[panel]]), not a table"},
        {"struct = 3\n", 1, 10, "struct must be an array of tables ([[struct]]), not an integer"},
        {"panel = [{type = \"a\", limit = \"1\"}, 2]\n", 1, 37, "each panel must be a table, not an integer"},
        // Panels.
        {"[[panel]]\ntype = \"a\"\nlimit = \"1\"\nlimits = \"2\"\n", 4, 1, "unknown key \"limits\" in [[panel]]"},
        {"[[panel]]\ntype = \"a\"\nlimit = 1.5\n", 3, 9, "limit must be a string or an integer, not a float"},
        {"[[panel]]\ntype = [\"a\"]\nlimit = 1\n", 2, 8, "type must be a string, not an array"},
        {"[[panel]]\ntype = \"a\"\nlimit = 1\n\n[[panel]]\nlimit = 1\n", 5, 1, "[[panel]] without type"},
        {"[[panel]]\ntype = \"a\"\n", 1, 1, "[[panel]] without limit"},
        // Structs.
        {"[[struct]]\nname = \"P\"\nentries = [\"Int8\", \"Int12\"]\n", 3, 20,
         "\"Int12\" is not a primitive type (" + typeList() + ")"},
        {"[[struct]]\nname = \"P\"\nentries = [\"Int8\", 8]\n", 3, 20, "each entry must be a string, not an integer"},
        {"[[struct]]\nname = \"P\"\nentries = \"Int8\"\n", 3, 11,
         "entries must be an array of type names, not a string"},
        {"[[struct]]\nname = 1\nentries = []\n", 2, 8, "name must be a string, not an integer"},
        {"[[struct]]\nentries = []\n", 1, 1, "[[struct]] without name"},
        {"[[struct]]\nname = \"P\"\nentries = []\nsize = 4\n", 4, 1, "unknown key \"size\" in [[struct]]"},
        // A text without its quotes: TOML cannot tell what it is, the hint can.
        {"[[panel]]\ntype = \"uInt8\"\nlimit = EOF\n", 3, 9,
         "Error while parsing value: could not determine value type (a text needs quotes: \"EOF\")"},
        {"display = hex # base 16\r\n", 1, 11, "could not determine value type (a text needs quotes: \"hex\")"},
        {"panel = [{type = \"\xC3\xA9\", limit = $10}]\n", 1, 31, "(a text needs quotes: \"$10\")"},
        {"panel = [{type = Pair, limit = 1}]\n", 1, 18, "(a text needs quotes: \"Pair\")"},
        // Words that TOML tries as "inf", "nan", "true" or "false" first.
        {"[[struct]]\nname = \"P\"\nentries = [\"uInt8\",Int8]\n", 3, 20,
         "expected 'inf', saw 'I' (a text needs quotes: \"Int8\")"},
        {"[[panel]]\ntype = nothing\nlimit = 1\n", 2, 9, "expected 'nan', saw 'no' (a text needs quotes: \"nothing\")"},
        {"[[panel]]\ntype = Float\nlimit = 1\n", 2, 8, "(a text needs quotes: \"Float\")"},
        {"[[panel]]\ntype = \"a\"\nlimit = =x+1\n", 3, 9, "(a text needs quotes: \"=x+1\")"},
        // Of several faults, the first in the text.
        {"zeta = 1\nalpha = 2\n", 1, 1, "unknown key \"zeta\""},
        {"[[panel]]\ntype = 1\nlimit = 1.5\n[[struct]]\nname = \"P\"\nentries = [\"x\"]\n", 2, 8,
         "type must be a string, not an integer"},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TFormatFileRead read = parseFormatText(c.text, "dir/f.toml");
        ASSERT_FALSE(read.ok()) << describe(*read.format);
        EXPECT_EQ(read.error.file, "dir/f.toml");
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_EQ(read.error.column, c.column);
        EXPECT_NE(read.error.message.find(c.message), std::string::npos) << read.error.message;
        EXPECT_EQ(read.error.text(),
                  "dir/f.toml:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + read.error.message);
    }
}

TEST(FormatFile, ALimitExpressionWrongInItselfIsKeptAndNamedAtItsPlace)
{
    const TErrorCase cases[] = {
        {"[[panel]]\ntype = \"a\"\nlimit = \"=1 +\"\n", 3, 14,
         "limit \"=1 +\": expected a number, a reference or \"(\""},
        {"[[panel]]\ntype = \"a\"\nlimit = \"1\"\n[[panel]]\ntype = \"b\"\nlimit = '=@2 + 1'\n", 6, 11,
         "limit \"=@2 + 1\": panel 2 is this panel; a limit refers only to panels before it"},
        {"panel = [{type = \"a\", limit = \"=(1\"}, {type = \"b\", limit = \"=(\"}]\n", 1, 35,
         "limit \"=(1\": expected \")\""},
        // Where escapes stand between text and file: at the string.
        {"[[panel]]\ntype = \"a\"\nlimit = \"=\\u0031 +\"\n", 3, 9,
         "limit \"=1 +\": expected a number, a reference or \"(\""},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TFormatFileRead read = parseFormatText(c.text, "f.toml");
        ASSERT_TRUE(read.ok()) << read.error.text();
        ASSERT_TRUE(read.limitError.has_value());
        EXPECT_EQ(read.limitError->text(),
                  "f.toml:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + c.message);
    }
    // Limits that only a file can judge are no fault of the format.
    const TFormatFileRead fine = parseFormatText(
        "[[panel]]\ntype = \"a\"\nlimit = \"=@size / 0\"\n[[panel]]\ntype = \"b\"\nlimit = \"=@1.9\"\n", "f");
    ASSERT_TRUE(fine.ok());
    EXPECT_FALSE(fine.limitError.has_value());
    EXPECT_EQ(fine.format->panels[1].limit, "=@1.9");
}

// A folder of its own under /tmp, removed with everything in it.
class TTempFolder {
public:
    TTempFolder()
    {
        char name[] = "/tmp/tessary-format-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        fPath = name;
    }
    ~TTempFolder()
    {
        ::chmod(fPath.c_str(), 0700);
        for (const std::string& name : names()) ::unlink((fPath + '/' + name).c_str());
        ::rmdir(fPath.c_str());
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    [[nodiscard]] std::string path(std::string_view name) const { return fPath + '/' + std::string(name); }
    [[nodiscard]] const std::string& path() const { return fPath; }

    [[nodiscard]] std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        DIR* dir = ::opendir(fPath.c_str());
        if (!dir) return found;
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                found.emplace_back(entry->d_name);
        ::closedir(dir);
        return found;
    }

private:
    std::string fPath;
};

std::string contentOf(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

void writeFile(const std::string& path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

TFormat bigFormat()
{
    return TFormat{dfHex,
                   TByteOrder::Big,
                   {{"Pair", {tiInt8, tiUInt32}}},
                   std::vector<TPanelFormat>(100, TPanelFormat{"Pair", "EOF"})};
}

TEST(FormatFile, SavedFilesReadBackAndReplaceEarlierOnes)
{
    TTempFolder folder;
    const std::string path = folder.path("f.toml");
    writeFile(path, "earlier");
    ::chmod(path.c_str(), 0640);
    for (const TFormat& format : roundTripFormats()) {
        SCOPED_TRACE(describe(format));
        const std::optional<TFormatFileError> error = saveFormatFile(format, path);
        ASSERT_FALSE(error) << error->text();
        EXPECT_EQ(contentOf(path), *formatToText(format));
        const TFormatFileRead read = readFormatFile(path);
        ASSERT_TRUE(read.ok()) << read.error.text();
        EXPECT_EQ(*read.format, format);
    }
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"f.toml"});
}

TEST(FormatFile, SavesThroughLinksAndUnderNamesNearTheLimit)
{
    TTempFolder folder;
    const TFormat format = withPanels({{"uInt8", "EOF"}});
    const std::string text = *formatToText(format);

    // A name of 250 bytes leaves no room for a longer temporary one beside it.
    const std::string longName(250, 'f');
    ASSERT_FALSE(saveFormatFile(format, folder.path(longName)));
    EXPECT_EQ(contentOf(folder.path(longName)), text);
    EXPECT_EQ(folder.names(), std::vector<std::string>{longName});
    ::unlink(folder.path(longName).c_str());

    // Links, relative, absolute and chained, stay links to the saved file;
    // one that leads nowhere yet makes its target.
    const struct {
        std::vector<std::pair<std::string, std::string>> links;  // name and what it points to
        std::string saved;                                       // the name saved under
        std::string target;                                      // the file that holds the format
    } cases[] = {
        {{{"link.toml", "real.toml"}}, "link.toml", "real.toml"},
        {{{"link.toml", folder.path("real.toml")}}, "link.toml", "real.toml"},
        {{{"first", "second"}, {"second", "./real.toml"}}, "first", "real.toml"},
        {{{"link.toml", "new.toml"}}, "link.toml", "new.toml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved + " -> " + c.target);
        writeFile(folder.path("real.toml"), "earlier");
        ::chmod(folder.path("real.toml").c_str(), 0604);
        for (const auto& [name, to] : c.links) ASSERT_EQ(::symlink(to.c_str(), folder.path(name).c_str()), 0);
        const std::optional<TFormatFileError> error = saveFormatFile(format, folder.path(c.saved));
        ASSERT_FALSE(error) << error->text();
        for (const auto& [name, to] : c.links) {
            struct stat info;
            ASSERT_EQ(::lstat(folder.path(name).c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
        }
        EXPECT_EQ(contentOf(folder.path(c.target)), text);
        struct stat info;
        ASSERT_EQ(::stat(folder.path(c.target).c_str(), &info), 0);
        if (c.target == "real.toml") {
            EXPECT_EQ(info.st_mode & 0777, 0604u);
        }
        for (const std::string& name : folder.names()) ::unlink(folder.path(name).c_str());
    }

    // A loop of links is refused with the system's words, and nothing is left.
    ASSERT_EQ(::symlink("loop", folder.path("loop").c_str()), 0);
    const std::optional<TFormatFileError> error = saveFormatFile(format, folder.path("loop"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), folder.path("loop") + ": " + std::strerror(ELOOP));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"loop"});
}

TEST(FormatFile, ReadingFailuresNameTheFileAndTheCause)
{
    TTempFolder folder;
    const std::string missing = folder.path("missing.toml");
    TFormatFileRead read = readFormatFile(missing);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error, (TFormatFileError{missing, 0, 0, "No such file or directory"}));
    EXPECT_EQ(read.error.text(), missing + ": No such file or directory");

    read = readFormatFile(folder.path());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error.text(), folder.path() + ": Is a directory");

    const std::string bad = folder.path("bad.toml");
    writeFile(bad, "[[panel]]\ntype = \"a\"\nlimit = 2.5\n");
    read = readFormatFile(bad);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error.text(), bad + ":3:9: limit must be a string or an integer, not a float");
}

TEST(FormatFile, SaveFailuresNameTheCause)
{
    TTempFolder folder;
    const std::string plain = folder.path("plain");
    writeFile(plain, "x");
    const std::string underFile = plain + "/f.toml";
    std::optional<TFormatFileError> error = saveFormatFile(TFormat{}, underFile);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), underFile + ": Not a directory");

    error = saveFormatFile(withPanels({{"\xFF", "1"}}), folder.path("f.toml"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), folder.path("f.toml") + ": panel 1 has a text that is not valid UTF-8");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});
}

// Saves bigFormat in a child process whose files may not grow past a few
// bytes; the write fails as it would on a full disk, for root too.
bool saveWithTinyFileLimit(const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::optional<TFormatFileError> error = saveFormatFile(bigFormat(), path);
        ::_exit(error && error->message == "File too large" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FormatFile, AFailedSaveKeepsTheEarlierFile)
{
    TTempFolder folder;
    const std::string path = folder.path("f.toml");
    const std::string earlier = *formatToText(withPanels({{"uInt8", "EOF"}}));
    writeFile(path, earlier);

    EXPECT_TRUE(saveWithTinyFileLimit(path));
    EXPECT_EQ(contentOf(path), earlier);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"f.toml"});

    // A folder without write permission stops everyone but root.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(folder.path().c_str(), 0500), 0);
        const std::optional<TFormatFileError> error = saveFormatFile(bigFormat(), path);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, "Permission denied");
        EXPECT_EQ(contentOf(path), earlier);
        ::chmod(folder.path().c_str(), 0700);
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"f.toml"});
}

}  // namespace
}  // namespace tessary
