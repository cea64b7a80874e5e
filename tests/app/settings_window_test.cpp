// What the window remembers between starts (in the test run's own settings
// folder): a second window restores what the first left, the files opened
// lately are listed with their formats, never opened by themselves.
#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/recent_files.h"
#include "app/splitter.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

// Texts of a menu's actions, separators as "-".
QStringList captions(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Each test starts and ends with an empty store, so a window finds only what an earlier window of
// the same test left. Windows are locals of the test bodies and must stay so: the callbacks
// makeWindow sets capture the fixture.
class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override { TWindowSettings().store().clear(); }
    void TearDown() override
    {
        TWindowSettings().store().clear();
        // Removing a path that is already gone returns false and does not throw, so a test may
        // delete its own format file first.
        for (const std::string& path : fCreated) std::filesystem::remove(path);
    }

    // A window as the program makes one: the settings restored, then shown.
    std::unique_ptr<TAppWindow> makeWindow()
    {
        auto window = std::make_unique<TAppWindow>();
        window->form()->ShowMessage = [this](const QString& text) { fMessages.push_back(text); };
        // Answering Discard lets close() go through without a user to ask.
        window->askUnsaved = [](const QString&) { return TFormatAnswer::Discard; };
        window->restoreSettings();
        window->show();
        // EXPECT, since ASSERT returns without a value and cannot be used in a function that
        // returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    std::string file(const std::string& bytes)
    {
        // The fixture owns the file, so it lasts until the test is over unless a test erases its
        // entry. Entries keep the order of the calls, which the test of the vanished file relies
        // on to pick one by index.
        fFiles.push_back(std::make_unique<test::TTempFile>(bytes));
        return fFiles.back()->path();
    }
    QString format(const std::string& text)
    {
        fCreated.push_back(test::writeTomlFile(text));
        return QString::fromStdString(fCreated.back());
    }

    std::vector<QString> fMessages;
    std::vector<std::unique_ptr<test::TTempFile>> fFiles;
    std::vector<std::string> fCreated;
};

TEST_F(SettingsWindow, ASecondWindowRestoresWhatTheFirstLeftAndOpensNothing)
{
    // The two formats differ in their first panel's type, so uInt16 read back later proves that
    // this one was applied and not formatB.
    const QString formatA = format("[[panel]]\ntype = \"uInt16\"\nlimit = \"EOF\"\n");
    const QString formatB = format("[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
    const QString plain = QString::fromStdString(file(std::string(64, '\1')));
    const QString typed = QString::fromStdString(file(std::string(64, '\2')));
    QList<int> splitter;
    {
        // The scope destroys the first window before the second is made, so the second can learn
        // of it only through the store.
        auto first = makeWindow();
        // Typed into the path field, with no format file.
        first->form()->EditFile()->setText(plain);
        first->form()->Button1()->click();
        // The order fixes the lists expected below: formatA, opened last, heads the formats, and
        // it is the current one when typed is loaded, which gives the entry {typed, formatA}.
        ASSERT_TRUE(first->openFormat(formatB));
        ASSERT_TRUE(first->openFormat(formatA));
        first->loadData(typed);
        first->resize(1000, 720);
        first->form()->Splitter1()->setSizes({600, 340});
        // The view is set after the formats are opened, because a format can bring its own display
        // format.
        first->actionDisplay(dfHex)->trigger();
        first->actionBigEndian()->trigger();
        first->actionKeepPlace()->setChecked(true);
        first->actionOffsets()->trigger();
        first->actionShowInspector()->trigger();
        ASSERT_TRUE(first->inspectorDock()->isVisible());
        // The dock takes its room once the layout is done.
        QCoreApplication::processEvents();
        // Read back instead of expecting 600 and 340: QSplitter fits the sizes to the room it has,
        // and the dock has just taken some of that.
        splitter = first->form()->Splitter1()->sizes();
        ASSERT_TRUE(first->close());
    }
    auto second = makeWindow();
    // The second window's layout has to settle too before its sizes can be compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(second->size(), QSize(1000, 720));
    EXPECT_EQ(second->form()->Splitter1()->sizes(), splitter);
    EXPECT_EQ(second->form()->displayFormat(), dfHex);
    EXPECT_TRUE(second->actionDisplay(dfHex)->isChecked());
    EXPECT_EQ(second->form()->document().format().byteOrder, TByteOrder::Big);
    EXPECT_TRUE(second->actionBigEndian()->isChecked());
    EXPECT_TRUE(second->actionKeepPlace()->isChecked());
    EXPECT_TRUE(second->form()->viewer().keepPlace());
    EXPECT_TRUE(second->actionOffsets()->isChecked());
    EXPECT_TRUE(second->form()->offsetsShown());
    EXPECT_TRUE(second->inspectorDock()->isVisible());
    // The view remembered is not an edit of the default format.
    EXPECT_FALSE(second->formatModified());
    // Listed, most recent first, each with its format; nothing opened.
    EXPECT_FALSE(second->form()->document().fileStream());
    const QList<TRecentFile> files = second->settings().recentFiles().entries();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(files, (QList<TRecentFile>{{typed, formatA}, {plain, QString()}}));
    EXPECT_EQ(second->settings().recentFormats().entries(),
              (QList<TRecentFile>{{formatA, QString()}, {formatB, QString()}}));
    // popup() returns at once, unlike exec(), and emits aboutToShow, so the captions are read as a
    // user would see them.
    second->recentFilesMenu()->popup({0, 0});
    const QStringList shown = captions(second->recentFilesMenu());
    second->recentFilesMenu()->hide();
    // Fatal, because shown[0] and last() need a list that is not empty.
    ASSERT_EQ(shown.size(), 4) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown[0].contains(QFileInfo(formatA).fileName())) << shown[0].toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("&Clear Menu"));

    // The entry opens both: the format, then the file.
    ASSERT_TRUE(second->openFormat(formatB));
    // files is a copy taken before this call, so its front is still typed with formatA, whatever
    // opening does to the stored list.
    second->openRecentFile(files.front());
    EXPECT_EQ(second->formatPath(), formatA);
    EXPECT_EQ(QString::fromStdString(second->form()->document().path()), typed);
    EXPECT_EQ(second->form()->document().format().panels.front().dataType, "uInt16");
    EXPECT_TRUE(fMessages.empty());

    // Clear Menu empties the list.
    second->recentFilesMenu()->popup({0, 0});
    second->recentFilesMenu()->actions().last()->trigger();
    second->recentFilesMenu()->hide();
    EXPECT_TRUE(second->settings().recentFiles().entries().isEmpty());
}

TEST_F(SettingsWindow, TheCommandLineWinsOverTheRememberedView)
{
    const QString plain = QString::fromStdString(file(std::string(8, '\1')));
    {
        auto first = makeWindow();
        first->loadData(plain);
        first->actionDisplay(dfBinary)->trigger();
        ASSERT_TRUE(first->close());
    }
    // A format given at start brings its own display format.
    const QString given = format("display = \"hex\"\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
    const QString data = QString::fromStdString(file(std::string(8, '\3')));
    auto second = makeWindow();
    // Checked before start(), so that the change to hex below can only come from the format given.
    EXPECT_EQ(second->form()->displayFormat(), dfBinary);
    second->start(given, data);
    EXPECT_EQ(second->form()->displayFormat(), dfHex);
    EXPECT_EQ(QString::fromStdString(second->form()->document().path()), data);
    EXPECT_EQ(second->formatPath(), given);
    EXPECT_EQ(second->settings().recentFiles().entries().front(), (TRecentFile{data, given}));
}

TEST_F(SettingsWindow, AVanishedRecentFileIsNamedAndTakenOffTheList)
{
    auto window = makeWindow();
    const QString kept = QString::fromStdString(file(std::string(8, '\1')));
    // The second call of file(), so its entry is fFiles[1], the one erased below.
    const std::string gonePath = file(std::string(8, '\2'));
    const QString gone = QString::fromStdString(gonePath);
    const QString goneFormat = format("[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
    // A reference to the window's own list: the entries read after each opening show what the
    // window changed.
    TRecentFiles& files = window->settings().recentFiles();
    files.add({kept, goneFormat});
    // Added last, so it is at the front when the first opening takes entries().front(). It has no
    // format, which leaves the missing file as the only thing to report.
    files.add({gone, QString()});
    window->settings().recentFormats().add({goneFormat, QString()});
    fFiles.erase(fFiles.begin() + 1);  // the file goes
    ASSERT_FALSE(QFileInfo::exists(gone));
    std::filesystem::remove(goneFormat.toStdString());

    window->openRecentFile(files.entries().front());
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_TRUE(fMessages[0].contains(gone)) << fMessages[0].toStdString();
    EXPECT_EQ(files.entries(), (QList<TRecentFile>{{kept, goneFormat}}));
    EXPECT_FALSE(window->form()->document().fileStream());
    window->recentFilesMenu()->popup({0, 0});
    EXPECT_FALSE(captions(window->recentFilesMenu()).join(QLatin1Char('|')).contains(QFileInfo(gone).fileName()));
    window->recentFilesMenu()->hide();

    // Its format gone: named and taken off, the file still loads.
    window->openRecentFile(files.entries().front());
    ASSERT_EQ(fMessages.size(), 2u);
    EXPECT_TRUE(fMessages[1].contains(goneFormat)) << fMessages[1].toStdString();
    EXPECT_EQ(QString::fromStdString(window->form()->document().path()), kept);
    EXPECT_TRUE(window->settings().recentFormats().entries().isEmpty());
    EXPECT_EQ(files.entries(), (QList<TRecentFile>{{kept, QString()}})) << "loaded again without the format";

    // The opening before took the format off the list, so it is put back to see openRecentFormat
    // report it and take it off by itself.
    window->settings().recentFormats().add({goneFormat, QString()});
    window->openRecentFormat(goneFormat);
    ASSERT_EQ(fMessages.size(), 3u);
    EXPECT_TRUE(window->settings().recentFormats().entries().isEmpty());
}

TEST_F(SettingsWindow, TheListHoldsTheLastTenEachOnce)
{
    TWindowSettings settings;
    TRecentFiles list(settings.store(), QStringLiteral("recent/files"));
    const auto name = [](int i) { return QStringLiteral("/data/file%1.bin").arg(i); };
    // Twelve distinct paths go into a list of ten: file11 comes first, file2 last, and file0 and
    // file1 have dropped out.
    for (int i = 0; i < 12; ++i) list.add({name(i), QString()});
    struct {
        const char* what;
        TRecentFile added;
        QString first;
        QString last;
    } const cases[] = {
        {"the twelfth", {name(11), {}}, name(11), name(2)},
        {"an entry again comes first", {name(5), {}}, name(5), name(2)},
        {"under another spelling", {QStringLiteral("/data/../data/file3.bin"), {}}, name(3), name(2)},
        {"with a format now", {name(2), QStringLiteral("/f/a.toml")}, name(2), name(4)},
    };
    // The cases share one list and build on each other, so their order matters. After file5 and
    // file3 move to the front the list runs 3, 5, 11, 10, 9, 8, 7, 6, 4, 2; adding file2 again
    // then leaves file4 last.
    for (const auto& c : cases) {
        list.add(c.added);
        const QList<TRecentFile> entries = list.entries();
        // Adding a path already listed must move it, neither growing the list nor pushing another
        // entry out.
        ASSERT_EQ(entries.size(), TRecentFiles::kMax) << c.what;
        EXPECT_EQ(entries.front().path, c.first) << c.what;
        EXPECT_EQ(entries.back().path, c.last) << c.what;
        QStringList paths;
        for (const TRecentFile& entry : entries) paths << entry.path;
        paths.removeDuplicates();
        EXPECT_EQ(paths.size(), entries.size()) << c.what;
    }
    // Adding file2 with a format replaced its entry without one.
    EXPECT_EQ(list.entries().front(), (TRecentFile{name(2), QStringLiteral("/f/a.toml")}));
    // The path alone is enough to remove an entry that has a format. Nine remain, as entries
    // dropped earlier do not come back.
    list.remove(name(2));
    EXPECT_EQ(list.entries().size(), TRecentFiles::kMax - 1);
}

}  // namespace
}  // namespace tessary
