// Saving format files: read back, replaced safely, failures named.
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
#include "run/format_file_support.h"

namespace tessary {
namespace {

using namespace test;

// A folder of its own under /tmp, removed with everything in it.
class TTempFolder {
public:
    TTempFolder()
    {
        // mkdtemp writes the name it chose over the six X characters, so this has to be a writable
        // array and not a pointer to the literal.
        char name[] = "/tmp/tessary-format-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        fPath = name;
    }
    // A test that took away the write permission may have left early through a failed ASSERT, so
    // the permission is given back first: unlink needs it on the folder. rmdir takes only an empty
    // folder, so the entries must go before it. Subfolders would stay, as unlink removes files and
    // links only.
    ~TTempFolder()
    {
        ::chmod(fPath.c_str(), 0700);
        // names() has read the whole list before the first unlink, so the folder does not change
        // while it is being read. A link is removed itself; its target is not touched.
        for (const std::string& name : names()) ::unlink((fPath + '/' + name).c_str());
        ::rmdir(fPath.c_str());
    }
    // Two objects with one path would both remove the folder, the first while the second still
    // uses it.
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    [[nodiscard]] std::string path(std::string_view name) const { return fPath + '/' + std::string(name); }
    [[nodiscard]] const std::string& path() const { return fPath; }

    // Hidden names are listed too, so a forgotten temporary file shows up whatever it is called.
    // The order is whatever readdir gives; a comparison with more than one name would have to sort
    // first.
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

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty file in a
// failed comparison.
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

// The mode counts only when the file is created, and the umask may cut it; tests that check
// permissions therefore call chmod afterwards. A failed ASSERT returns from this function only,
// and the calling test goes on.
void writeFile(const std::string& path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// A hundred panels make a text far longer than the 16 bytes that saveWithTinyFileLimit allows, so
// that save cannot get through.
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
    // Each format is saved over the one before, so both longer and shorter texts may be replaced;
    // a rest of the earlier text would show in the comparison of the content.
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
    // The mode was set to 0640 before the first save, unlike the 0644 asked for in writeFile, so
    // it can only be here if the replacements carried it over. The mask drops the bits for the
    // file's type.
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
    // Common file systems allow 255 bytes in a name, so a suffix of more than five bytes would
    // make the temporary name fail.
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
        // The file is made afresh for each case, also for the one that saves to new.toml, where it
        // only stands by. Mode 0604 is unusual enough not to come from a default.
        writeFile(folder.path("real.toml"), "earlier");
        ::chmod(folder.path("real.toml").c_str(), 0604);
        // symlink stores the text as given and does not ask whether the target exists. A relative
        // target counts from the folder of the link, not from the working directory of the test.
        for (const auto& [name, to] : c.links) ASSERT_EQ(::symlink(to.c_str(), folder.path(name).c_str()), 0);
        const std::optional<TFormatFileError> error = saveFormatFile(format, folder.path(c.saved));
        ASSERT_FALSE(error) << error->text();
        for (const auto& [name, to] : c.links) {
            struct stat info;
            // lstat looks at the link itself; stat would follow it and report a regular file even
            // where the link is intact.
            ASSERT_EQ(::lstat(folder.path(name).c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
        }
        EXPECT_EQ(contentOf(folder.path(c.target)), text);
        struct stat info;
        ASSERT_EQ(::stat(folder.path(c.target).c_str(), &info), 0);
        // new.toml had no earlier mode to keep, so there is nothing to compare it with.
        if (c.target == "real.toml") {
            EXPECT_EQ(info.st_mode & 0777, 0604u);
        }
        // The next case uses the same link names, and symlink fails on a name that exists.
        for (const std::string& name : folder.names()) ::unlink(folder.path(name).c_str());
    }

    // A loop of links is refused with the system's words, and nothing is left.
    ASSERT_EQ(::symlink("loop", folder.path("loop").c_str()), 0);
    const std::optional<TFormatFileError> error = saveFormatFile(format, folder.path("loop"));
    ASSERT_TRUE(error);
    // The message names the link as the caller gave it. strerror supplies the wording, so the test
    // does not depend on the platform's text for ELOOP.
    EXPECT_EQ(error->text(), folder.path("loop") + ": " + std::strerror(ELOOP));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"loop"});
}

TEST(FormatFile, ReadingFailuresNameTheFileAndTheCause)
{
    TTempFolder folder;
    const std::string missing = folder.path("missing.toml");
    TFormatFileRead read = readFormatFile(missing);
    ASSERT_FALSE(read.ok());
    // Line and column 0 stand for an error without a place in the text, and text() then leaves
    // both out, as the next check shows.
    EXPECT_EQ(read.error, (TFormatFileError{missing, 0, 0, "No such file or directory"}));
    EXPECT_EQ(read.error.text(), missing + ": No such file or directory");

    // On Linux a folder can be opened for reading and the error comes only with the first read, so
    // checking open alone would miss it.
    read = readFormatFile(folder.path());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error.text(), folder.path() + ": Is a directory");

    const std::string bad = folder.path("bad.toml");
    writeFile(bad, "[[panel]]\ntype = \"a\"\nlimit = 2.5\n");
    read = readFormatFile(bad);
    ASSERT_FALSE(read.ok());
    // Lines and columns count from 1 and point at the value, not at the key: in "limit = 2.5" the
    // 2 is the ninth character.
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

    // The byte 0xFF occurs nowhere in valid UTF-8. The format is refused before anything is left
    // in the folder, as the list of names below shows.
    error = saveFormatFile(withPanels({{"\xFF", "1"}}), folder.path("f.toml"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), folder.path("f.toml") + ": panel 1 has a text that is not valid UTF-8");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});
}

// Saves bigFormat in a child process whose files may not grow past a few
// bytes; the write fails as it would on a full disk, for root too.
bool saveWithTinyFileLimit(const std::string& path)
{
    // The limit is set in a child because an ordinary process cannot raise its hard limit again,
    // and the tests that follow need to write files.
    const pid_t child = ::fork();
    if (child == 0) {
        // By default this signal ends the process. Once it is ignored, a write past the limit
        // fails with EFBIG, which the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The result travels as the exit status. The child must end here: if it returned, it would
        // run the rest of the test a second time, and _exit also keeps it from flushing output
        // buffers copied from the parent.
        const std::optional<TFormatFileError> error = saveFormatFile(bigFormat(), path);
        ::_exit(error && error->message == "File too large" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status of its own, so it counts as a failure.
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
        // Mode 0500 allows listing and entering the folder but not adding or renaming in it.
        // f.toml itself stays writable for its owner, so a save that wrote into the file directly
        // would succeed here and lose the earlier text.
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
