// The window around the client area: menus and their shortcuts, Return keys,
// drag and drop, format files, byte order, go to offset, the inspector, the
// status line and the plot.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/values_export.h"
#include "document/element_info.h"
#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "support/interp_support.h"
#include "support/temp_file.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"
#include "view/plot_window.h"

#include <QListWidget>

namespace tessary {
namespace {

// Drives a real, shown window the way a user would, with keys, clicks, menu actions and drops, and
// then reads back the form, the document and any files written. Each test gets a new window, and
// its messages are collected in a vector, so a test can demand an exact message or none. Questions
// the window would put to the user are answered by functions a test assigns before triggering the
// action. Most tests load data first, because the sections, the plan and the status line describe
// the last run on it. Format files written through the fixture are deleted after each test.
class AppWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        fWindow = std::make_unique<TAppWindow>();
        // Set before the window is shown or anything is loaded, so a message from the first run is
        // recorded too.
        fWindow->form()->ShowMessage = [this](const QString& text) { fMessages.push_back(text); };
        fWindow->show();
        // A fatal failure here keeps the test body from running, so no test sends keys or reads
        // geometry from a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
    }
    [[nodiscard]] TForm1* form() const { return fWindow->form(); }
    [[nodiscard]] const TDocument& document() const { return form()->document(); }
    void load(const std::string& path) { fWindow->loadData(QString::fromStdString(path)); }
    // Remembers the path so that TearDown can delete the file even when an assertion has ended the
    // test early.
    static std::string writeText(const std::string& text)
    {
        fCreated.push_back(test::writeTomlFile(text));
        return fCreated.back();
    }
    void TearDown() override
    {
        // The list is static and outlives the fixture object, so it has to be emptied here or the
        // next test would try to delete these paths again.
        for (const std::string& path : fCreated) ::unlink(path.c_str());
        fCreated.clear();
    }
    // Sends the enter event and then the drop, as a real drag does. sendEvent delivers directly,
    // so the window gets the drop whether or not it accepted the enter; the assertion between them
    // checks that acceptance. A failure there returns from this helper but does not stop the
    // calling test.
    void drop(const QList<QUrl>& urls)
    {
        // Both events hold a pointer to this object, which is enough because sendEvent returns
        // after the event has been handled.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fWindow.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fWindow.get(), &dropped);
    }

    std::unique_ptr<TAppWindow> fWindow;
    std::vector<QString> fMessages;
    // Static because writeText is static and has no fixture object to store the path in.
    static inline std::vector<std::string> fCreated;
};

TEST_F(AppWindow, MenusCarryTheirShortcuts)
{
    const struct {
        QAction* action;
        const char* keys;
    } cases[] = {
        {fWindow->actionOpenFile(), "Ctrl+O"},
        {fWindow->actionOpenFormat(), "Ctrl+Shift+O"},
        {fWindow->actionSaveFormat(), "Ctrl+S"},
        {fWindow->actionSaveFormatAs(), "Ctrl+Shift+S"},
        {fWindow->actionQuit(), "Ctrl+Q"},
        {fWindow->actionDisplay(dfBase10), "Ctrl+1"},
        {fWindow->actionDisplay(dfHex), "Ctrl+2"},
        {fWindow->actionDisplay(dfBinary), "Ctrl+3"},
        {fWindow->actionToggleByteOrder(), "Ctrl+E"},
        {fWindow->actionGoTo(), "Ctrl+G"},
        {fWindow->actionPlot(), "Ctrl+Shift+P"},
        {fWindow->actionExportValues(), "Ctrl+Shift+E"},
    };
    // Compares key sequences, not their text, so the platform's way of writing a shortcut does not
    // matter. The keys are streamed to tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(c.action->shortcut(), QKeySequence(QString::fromLatin1(c.keys))) << c.keys;
    // The client area keeps its size below the menu bar.
    EXPECT_EQ(form()->size(), QSize(630, 424));
    EXPECT_EQ(fWindow->windowTitle(), "Tessary");
}

// File > Export Values writes what was asked, by the file's suffix, and
// only with a file open.
TEST_F(AppWindow, ExportValuesWritesTheChosenPanels)
{
    EXPECT_FALSE(fWindow->actionExportValues()->isEnabled());
    // The length is given because the bytes contain zeros: taken as a C string, the data would end
    // after the first byte. Read little-endian they are one uInt32 of 1, then the bytes 7 and 255.
    test::TTempFile data(std::string_view("\x01\x00\x00\x00\x07\xFF", 6));
    load(data.path());
    ASSERT_TRUE(fWindow->actionExportValues()->isEnabled());
    const std::string csv = data.path() + ".csv";
    const std::string json = data.path() + ".jsonl";
    // Opened in binary so that the carriage returns of the CSV reach the comparison unchanged.
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The function below captures this variable by reference, so assigning a new request changes
    // the next answer without installing the function again. The flag after the path asks for one
    // reading instead of all panels.
    std::optional<TExportRequest> request = TExportRequest{QString::fromStdString(csv), false};
    fWindow->askExport = [&] { return request; };
    fWindow->actionExportValues()->trigger();
    // The index starts again at 0 in each panel while the offset counts from the start of the
    // file: the first byte after the uInt32 is index 0 at offset 4. The entry column stays empty
    // for a type that is not a struct.
    EXPECT_EQ(read(csv), "panel,type,index,offset,entry,value\r\n1,uInt32,0,0,,1\r\n2,uInt8,0,4,,7\r\n"
                         "2,uInt8,1,5,,255\r\n");
    // The reading at the top line alone, as JSON Lines.
    request = TExportRequest{QString::fromStdString(json), true};
    fWindow->actionExportValues()->trigger();
    EXPECT_EQ(read(json), "{\"panel\":1,\"type\":\"uInt32\",\"index\":0,\"offset\":0,\"value\":1}\n");
    // With a cursor, its reading.
    ASSERT_TRUE(form()->viewer().placeCursor({1, 1}));
    fWindow->actionExportValues()->trigger();
    // The cursor is on the second byte, yet both elements of panel 2 are written: the choice is a
    // whole panel, not the element. The row from the export before is gone, so the file is
    // replaced and not appended to.
    EXPECT_EQ(read(json), "{\"panel\":2,\"type\":\"uInt8\",\"index\":0,\"offset\":4,\"value\":7}\n"
                          "{\"panel\":2,\"type\":\"uInt8\",\"index\":1,\"offset\":5,\"value\":255}\n");
    // Cancelled in the dialogs: nothing happens.
    request.reset();
    // An empty request stands for a cancelled dialog. The check after it also covers the three
    // exports before, none of which may have raised a message.
    fWindow->actionExportValues()->trigger();
    EXPECT_TRUE(fMessages.empty());
    ::unlink(csv.c_str());
    ::unlink(json.c_str());
    EXPECT_EQ(exportFileName("values", true), "values.jsonl");
    EXPECT_EQ(exportFileName("values", false), "values.csv");
    // A name that already has a suffix keeps it, even when JSON Lines was asked for.
    EXPECT_EQ(exportFileName("values.txt", true), "values.txt");
}

// The warnings Qt prints while it lives.
class TQtWarnings {
public:
    // The handler is installed for the whole process, and the one it replaces is kept so the
    // destructor can put it back. Messages caught meanwhile are not passed on to it.
    TQtWarnings() { fPrevious = qInstallMessageHandler(&TQtWarnings::collect); }
    ~TQtWarnings() { qInstallMessageHandler(fPrevious); }
    // A copy would put the previous handler back a second time, at a moment nobody expects.
    TQtWarnings(const TQtWarnings&) = delete;
    TQtWarnings& operator=(const TQtWarnings&) = delete;
    // Static because Qt takes a plain function as its handler, with no object to go with it. The
    // texts therefore stay readable after the object is gone, and a test has to clear them before
    // it starts.
    static inline QStringList fCollected;

private:
    // The message type is ignored, so debug output is collected as well as warnings.
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { fCollected << text; }
    QtMessageHandler fPrevious;
};

// The export's choice of one reading names its panel, with no argument of
// the text left unfilled.
TEST_F(AppWindow, TheExportsChoiceOfOnePanelNamesItWhole)
{
    test::TTempFile data(std::string_view("\x01\x00\x00\x00\x07\xFF", 6));
    load(data.path());
    TQtWarnings::fCollected.clear();
    {
        // Lives for this block alone, so Qt's messages take their usual way again before the
        // result is checked. QString::arg prints a warning when it finds no place marker for its
        // argument, which is how a wrongly built text would show up here.
        const TQtWarnings warnings;
        EXPECT_EQ(oneReadingChoice(form()->viewer()), "The panel at the top line (panel 1)");
        ASSERT_TRUE(form()->viewer().placeCursor({1, 1}));
        // Cursor positions count panels from 0 and the text counts them from 1, so panel index 1
        // reads as panel 2.
        EXPECT_EQ(oneReadingChoice(form()->viewer()), "The cursor's panel (panel 2)");
    }
    EXPECT_TRUE(TQtWarnings::fCollected.isEmpty()) << TQtWarnings::fCollected.join('\n').toStdString();
}

// A selection exports exactly its elements: the rows tessary-dump writes
// for them, with their own indices and offsets, cut at both ends.
TEST_F(AppWindow, ExportValuesWritesTheSelection)
{
    // Three Int16 (1, -1, 2), then Doubles 1, -1, 0.5 and 2.
    const std::vector<std::uint8_t> bytes =
        test::bytesFromHex("0100 FFFF 0200 000000000000F03F 000000000000F0BF 000000000000E03F 0000000000000040");
    test::TTempFile data(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    load(data.path());
    // Three Int16 fill offsets 0 to 5, so the Doubles start at 6, 14, 22 and 30.
    form()->applyFormat(TFormat{dfBase10, TByteOrder::Little, {}, {{"Int16", "3"}, {"Double", "EOF"}}});
    ASSERT_EQ(document().plan().panels.size(), 2U);
    // This sets the anchor at Double 2; the next call, with true as its second argument, moves the
    // cursor and keeps the anchor.
    ASSERT_TRUE(form()->viewer().placeCursor({1, 2}));
    ASSERT_TRUE(form()->viewer().placeCursor({0, 1}, true));  // backwards: the cursor before the anchor
    const std::string csv = data.path() + ".csv";
    const std::string json = data.path() + ".jsonl";
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The last flag asks for the selection.
    std::optional<TExportRequest> request = TExportRequest{QString::fromStdString(csv), false, true};
    fWindow->askExport = [&] { return request; };
    fWindow->actionExportValues()->trigger();
    // Selected from Int16 1 to Double 2, both included. Int16 0 at offset 0 and the Double 2.0 at
    // offset 30 lie outside and must not appear, and the rows come in file order although the
    // selection was made backwards.
    EXPECT_EQ(read(csv), "panel,type,index,offset,entry,value\r\n"
                         "1,Int16,1,2,,-1\r\n1,Int16,2,4,,2\r\n"
                         "2,Double,0,6,,1\r\n2,Double,1,14,,-1\r\n2,Double,2,22,,0.5\r\n");
    // Inside one panel, as JSON Lines.
    ASSERT_TRUE(form()->viewer().placeCursor({1, 1}));
    ASSERT_TRUE(form()->viewer().placeCursor({1, 2}, true));
    request = TExportRequest{QString::fromStdString(json), false, true};
    fWindow->actionExportValues()->trigger();
    // Elements 1 and 2 of the Doubles: 6 + 8 = 14 and 6 + 16 = 22. The index is the one within the
    // panel, not within the selection.
    EXPECT_EQ(read(json), "{\"panel\":2,\"type\":\"Double\",\"index\":1,\"offset\":14,\"value\":-1}\n"
                          "{\"panel\":2,\"type\":\"Double\",\"index\":2,\"offset\":22,\"value\":0.5}\n");
    EXPECT_TRUE(fMessages.empty());
    ::unlink(csv.c_str());
    ::unlink(json.c_str());
}

TEST_F(AppWindow, ReturnLoadsThePathAndUpdatesTheFormat)
{
    test::TTempFile file("\x01\x02\x03\x04\x05");
    form()->EditFile()->setText(QString::fromStdString(file.path()));
    QTest::keyClick(form()->EditFile(), Qt::Key_Return);
    ASSERT_NE(document().fileStream(), nullptr);
    EXPECT_TRUE(fMessages.empty());

    TInterpStruct* panel = form()->panelStack()->stPanels()[0];
    panel->editData()->setFocus();
    // Without the selection the typed text would be added to the type already there instead of
    // replacing it.
    panel->editData()->selectAll();
    QTest::keyClicks(panel->editData(), "uInt8");
    const std::uint64_t before = form()->runCount();
    // Return is pressed in the limit field although the type field was edited: one run has to pick
    // up the text of both.
    QTest::keyClick(panel->editLimit(), Qt::Key_Return);
    EXPECT_EQ(form()->runCount(), before + 1);
    EXPECT_EQ(form()->sections()[0].elementCount(), 1);
    EXPECT_EQ(document().plan().panels[0].elementSize, 1u);
}

TEST_F(AppWindow, DroppedFilesLoadAndFormatsOpen)
{
    test::TTempFile data("\x07\x00\x00\x00\x01");
    // Of several dropped files the first is loaded, and the path that does not exist is passed
    // over without a message.
    drop({QUrl::fromLocalFile(QString::fromStdString(data.path())), QUrl::fromLocalFile("/nonexistent")});
    EXPECT_EQ(form()->EditFile()->text().toStdString(), data.path());
    ASSERT_NE(document().fileStream(), nullptr);
    EXPECT_TRUE(fMessages.empty());

    const std::string format = writeText("display = \"hex\"\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
    drop({QUrl::fromLocalFile(QString::fromStdString(format))});
    EXPECT_EQ(document().displayFormat(), dfHex);
    EXPECT_EQ(form()->panelStack()->stPanels().size(), 1u);

    // An address that is not a local file is refused with one message that names it, and the path
    // field keeps the data file from the first drop.
    drop({QUrl(QStringLiteral("https://example.com/file.bin"))});
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_TRUE(fMessages[0].contains("https://example.com/file.bin")) << fMessages[0].toStdString();
    EXPECT_EQ(form()->EditFile()->text().toStdString(), data.path());
}

TEST_F(AppWindow, OpeningAFormatRebuildsTheWindowAndRunsOnce)
{
    test::TTempFile data("\xFF\x01\x00\x00\x00\x02");
    load(data.path());
    const std::string path =
        writeText("display = \"binary\"\nbyte-order = \"big\"\n"
                  "[[struct]]\nname = \"Pair\"\nentries = [\"Int8\", \"uInt32\"]\n"
                  "[[struct]]\nname = \"Empty\"\nentries = []\n"
                  "[[panel]]\ntype = \"pair\"\nlimit = \"1\"\n[[panel]]\ntype = \"uInt8\"\nlimit = 7\n");
    // Counted before opening, because loading the data has already run once. Replacing structs,
    // panels, display and byte order together may add a single run, not one for each change.
    const std::uint64_t before = form()->runCount();
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    EXPECT_EQ(form()->runCount(), before + 1);
    const auto& panels = form()->panelStack()->stPanels();
    ASSERT_EQ(panels.size(), 2u);
    // The panel keeps the spelling from the file, while the lookup ignores case: pair finds the
    // struct Pair and takes 5 of the 6 bytes.
    EXPECT_EQ(panels[0]->dataType(), "pair");
    EXPECT_EQ(panels[1]->limit(), "7");
    EXPECT_TRUE(form()->RadioButton3()->isChecked());
    EXPECT_TRUE(fWindow->actionDisplay(dfBinary)->isChecked());
    EXPECT_TRUE(fWindow->actionBigEndian()->isChecked());
    QListWidget* list = form()->Panel4()->ListBoxUserSt();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Empty");
    // value(0) gives a null pointer when nothing is selected, so a missing selection fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(list->selectedItems().value(0), list->item(0));
    EXPECT_EQ(form()->Panel4()->EditStName()->text(), "Pair");
    // The 1 byte left after the pair cannot satisfy 7.
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], "Reached end of file but not the requested limit");

    // A broken file changes nothing and says where it is broken.
    fMessages.clear();
    const std::string broken = writeText("display = \"octal\"\n");
    EXPECT_FALSE(fWindow->openFormat(QString::fromStdString(broken)));
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_TRUE(fMessages[0].contains(QString::fromStdString(broken) + ":1:")) << fMessages[0].toStdString();
    // Two panels and the binary display are what the format opened before had set, so the failed
    // one left no part of itself behind.
    EXPECT_EQ(form()->panelStack()->stPanels().size(), 2u);
    EXPECT_EQ(document().displayFormat(), dfBinary);
}

TEST_F(AppWindow, TheCommandLineOpensTheFormatBeforeTheData)
{
    test::TTempFile data("\x01\x02\x03");
    const std::string format = writeText("display = \"hex\"\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
    fWindow->start(QString::fromStdString(format), QString::fromStdString(data.path()));
    EXPECT_TRUE(fMessages.empty());
    EXPECT_EQ(fWindow->formatPath().toStdString(), format);
    ASSERT_EQ(form()->sections().size(), 1u);
    // Three bytes as uInt8 make three elements; the default panels would have made a uInt32 first.
    EXPECT_EQ(form()->sections()[0].elementCount(), 3);
    EXPECT_EQ(form()->runCount(), 1u) << "one run, for the data with the format in place";
    // A missing format is told; the data still loads.
    TAppWindow other;
    std::vector<QString> messages;
    other.form()->ShowMessage = [&](const QString& text) { messages.push_back(text); };
    test::TTempFile longer("\x01\x02\x03\x04\x05");
    other.start(QStringLiteral("/nonexistent.toml"), QString::fromStdString(longer.path()));
    // The five bytes satisfy the default panels without a word, so the one message counted here is
    // about the format.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("The format cannot be opened")) << messages[0].toStdString();
    EXPECT_NE(other.form()->document().fileStream(), nullptr);
}

TEST_F(AppWindow, SaveFormatWritesBackToTheFileItCameFrom)
{
    const std::string path = writeText("[[panel]]\ntype = \"Double\"\nlimit = \"EOF\"\n");
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    // Adds a panel, which starts as Int32, so that there is a change to find in the saved file.
    QTest::mouseClick(form()->panelStack()->Button3(), Qt::LeftButton);
    int asked = 0;
    // Counts the calls and returns an empty name, as a cancelled dialog does. Saving to the file
    // the format came from must not get this far.
    fWindow->chooseFile = [&](const QString&, const QString&, bool) {
        ++asked;
        return QString();
    };
    QTest::keySequence(fWindow.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(asked, 0);
    std::ifstream in(path);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("type = \"Double\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("type = \"Int32\""), std::string::npos) << saved;

    // A window whose format came from nowhere asks for a name.
    TAppWindow fresh;
    fresh.chooseFile = [&](const QString&, const QString& filter, bool save) {
        ++asked;
        // The last argument tells a dialog for saving from one for opening.
        EXPECT_TRUE(save);
        EXPECT_TRUE(filter.contains("*.toml"));
        return QString();
    };
    fresh.actionSaveFormat()->trigger();
    EXPECT_EQ(asked, 1);
}

TEST_F(AppWindow, ByteOrderFromTheMenuRunsAndShowsInTheNote)
{
    test::TTempFile data(std::string("\x00\x00\x00\x01", 4));
    load(data.path());
    // The label is found once by its text and then read again after each change, so the test
    // relies on the window changing this label's text and not replacing the label.
    const auto labels = form()->findChildren<QLabel*>();
    const auto note =
        std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text().startsWith("Packed"); });
    ASSERT_NE(note, labels.end());
    EXPECT_EQ((*note)->text(), "Packed little-endian values");
    const std::uint64_t before = form()->runCount();
    QTest::keySequence(fWindow.get(), QKeySequence(QStringLiteral("Ctrl+E")));
    // The shortcut both switches the order and reads the file anew, in exactly one run.
    EXPECT_EQ(form()->runCount(), before + 1);
    EXPECT_EQ(document().format().byteOrder, TByteOrder::Big);
    EXPECT_EQ((*note)->text(), "Packed big-endian values");
    EXPECT_TRUE(fWindow->actionBigEndian()->isChecked());
    fWindow->actionLittleEndian()->trigger();
    EXPECT_EQ(document().format().byteOrder, TByteOrder::Little);
    EXPECT_EQ((*note)->text(), "Packed little-endian values");
}

TEST_F(AppWindow, DisplayFormatMenuAndRadioButtonsAgree)
{
    test::TTempFile data("abcd");
    load(data.path());
    // The menu must move the radio buttons, and the click further down must move the menu.
    fWindow->actionDisplay(dfHex)->trigger();
    EXPECT_TRUE(form()->RadioButton2()->isChecked());
    EXPECT_EQ(document().displayFormat(), dfHex);
    QTest::mouseClick(form()->RadioButton3(), Qt::LeftButton);
    EXPECT_TRUE(fWindow->actionDisplay(dfBinary)->isChecked());
}

TEST_F(AppWindow, GoToOffsetShowsTheLineOfTheElementFirst)
{
    test::TTempFile file;
    constexpr std::uint64_t kTiB = std::uint64_t{1} << 40;
    // Extending an empty file this way normally leaves a hole that takes no disk space, so offsets
    // beyond 32 bits can be tried cheaply.
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(kTiB)), 0);
    load(file.path());
    const TSection& bytes = form()->sections().at(1);
    const std::int64_t perLine = bytes.lineEntry(1);
    // With one element to a line the cases below could not tell a line number from an element
    // number.
    ASSERT_GT(perLine, 1);
    const struct {
        std::uint64_t offset;
        std::int64_t line;
    } cases[] = {
        {0, 0},  // the count, on line 0
        {3, 0},
        {4, 1},  // the first byte
        {4 + static_cast<std::uint64_t>(perLine), 2},
        {kTiB / 2, 1 + static_cast<std::int64_t>((kTiB / 2 - 4) / static_cast<std::uint64_t>(perLine))},
    };
    for (const auto& c : cases) {
        fWindow->goToOffset(c.offset);
        EXPECT_EQ(form()->ScrollBarDisplay()->Position(), c.line) << c.offset;
    }
    EXPECT_TRUE(fMessages.empty());
    // This is 2 to the power of 40, exactly the file's size, and so the first offset that no byte
    // has.
    fWindow->askOffset = [] { return QStringLiteral("0x10000000000"); };
    fWindow->actionGoTo()->trigger();
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_TRUE(fMessages[0].contains("past the end")) << fMessages[0].toStdString();
    // The dollar sign marks hexadecimal: the offset is 32, the byte at index 28 of the second
    // panel.
    fWindow->askOffset = [] { return QStringLiteral("$20"); };
    fWindow->actionGoTo()->trigger();
    EXPECT_EQ(form()->ScrollBarDisplay()->Position(), (0x20 - 4) / perLine + 1);
}

TEST_F(AppWindow, TheInspectorDescribesTheElementUnderThePointer)
{
    // Seven bytes: FF and 01 00 00 00 make the packed pair, FE the Int8 at offset 5, and 80 is
    // left for the unknown type.
    test::TTempFile file(std::string("\xFF\x01\x00\x00\x00\xFE\x80", 7));
    load(file.path());
    form()->applyFormat(TFormat{dfBase10,
                                TByteOrder::Little,
                                {{"Pair", {tiInt8, tiUInt32}}},
                                {{"Pair", "1"}, {"Int8", "1"}, {"nothing", "1"}}});
    // Each on its own line: elements start 10 pixels in, lines 15 apart from y = 10.
    const struct {
        QPoint at;
        std::vector<const char*> lines;
    } cases[] = {
        {{12, 12},
         {"Panel 1: Pair", "Element 0 at offset 0x0 (0), 5 bytes", "Bytes: FF 01 00 00 00", "Int8 at 0x0: -1",
          "uInt32 at 0x1: 1", "Read little-endian"}},
        {{12, 27},
         {"Panel 2: Int8", "Element 0 at offset 0x5 (5), 1 byte", "Bytes: FE", "Base 10: -2", "Hex: -02",
          "Binary: 11111110"}},
        {{12, 42}, {"Panel 3: nothing", "Bytes: 80", "Unknown type"}},
    };
    for (const auto& c : cases) {
        const QString text = fWindow->form()->inspectorText(c.at);
        // Each text is looked for on its own, so the inspector may say more than is listed here.
        for (const char* line : c.lines)
            EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << " in\n" << text.toStdString();
    }
    EXPECT_TRUE(fWindow->form()->inspectorText({3, 12}).isEmpty()) << "the margin";
    EXPECT_TRUE(fWindow->form()->inspectorText({12, 300}).isEmpty()) << "below the last line";
    const QList<QAction*> actions = fWindow->contextMenuFor({12, 27})->actions();
    QStringList names;
    for (QAction* action : actions) names << action->text();
    // Asks that these four be present and leaves room for other entries in the menu.
    EXPECT_TRUE(names.contains("Copy Value") && names.contains("Copy Offset") && names.contains("Copy Raw Bytes") &&
                names.contains("Plot This Panel"))
        << names.join(", ").toStdString();
}

TEST_F(AppWindow, TheStatusLineFollowsLoadsAndScrolls)
{
    EXPECT_EQ(fWindow->statusLabel()->text(), "No file open");
    // One uInt32 and 4,996 single bytes make the 4,997 elements, and 5,000 / 1,024 is 4.88, shown
    // as 4.9 KiB.
    test::TTempFile file(std::string(5000, '\x01'));
    load(file.path());
    const QString name = QString::fromStdString(file.path()).section('/', -1);
    const std::int64_t lines = form()->sections()[0].LinesCount() + form()->sections()[1].LinesCount();
    // 391 pixels hold 26 lines below the top margin, the last cut: 25 are whole.
    const QString expected =
        name + QStringLiteral(" \u2014 5,000 bytes (4.9 KiB) \u2014 4,997 elements \u2014 lines 1\u201325 of %1")
                   .arg(QString::fromStdString(groupedDigits(lines)));
    EXPECT_EQ(fWindow->statusLabel()->text(), expected);
    form()->ScrollBarDisplay()->setPosition(3);
    EXPECT_TRUE(fWindow->statusLabel()->text().endsWith(
        QStringLiteral("lines 4\u201328 of %1").arg(QString::fromStdString(groupedDigits(lines)))))
        << fWindow->statusLabel()->text().toStdString();
}

TEST_F(AppWindow, PlotPanelOpensAWindowForTheFirstNumericPanel)
{
    test::TTempFile file(std::string(64, '\x03'));
    load(file.path());
    fWindow->actionPlot()->trigger();
    const auto plots = fWindow->findChildren<TPlotWindow*>();
    // On failure this prints the message the window gave, if there was one, instead of a bare
    // count.
    ASSERT_EQ(plots.size(), 1) << (fMessages.empty() ? "" : fMessages[0].toStdString());
    const QString name = QString::fromStdString(file.path()).section('/', -1);
    EXPECT_EQ(plots[0]->windowTitle(), QStringLiteral("Plot \u2014 panel 1: uInt32 \u2014 ") + name);
    plots[0]->close();
}

TEST_F(AppWindow, PlotPanelPlotsTheCursorsPanel)
{
    test::TTempFile file(std::string(64, '\x03'));
    load(file.path());
    const QString name = QString::fromStdString(file.path()).section('/', -1);
    // The cursor on a byte of panel 2, the top line showing panel 1.
    ASSERT_TRUE(form()->viewer().placeCursor({1, 5}));
    // Panel 1 must still be at the top, or the plot of panel 2 would not prove that the cursor
    // decides.
    ASSERT_EQ(form()->viewer().topLine(), 0);
    fWindow->actionPlot()->trigger();
    const auto plots = fWindow->findChildren<TPlotWindow*>();
    ASSERT_EQ(plots.size(), 1) << (fMessages.empty() ? "" : fMessages[0].toStdString());
    EXPECT_EQ(plots[0]->windowTitle(), QStringLiteral("Plot \u2014 panel 2: uInt8 \u2014 ") + name);
    plots[0]->close();
}

// A failed load leaves what a closed file shows around the client area
// too: the status, the inspector, no limit marked.
TEST_F(AppWindow, AFailedLoadLeavesTheStatusAndTheInspectorOfAClosedFile)
{
    test::TTempFile file(std::string("\x02\x03\x00\x05\x06\x07\x08\x09", 8));
    load(file.path());
    form()->applyFormat(
        {dfBase10, TByteOrder::Little, {{"Pair", {tiUInt8, tiUInt16}}}, {{"Pair", "1"}, {"uInt8", "=@1.9"}}});
    const auto& panels = form()->panelStack()->stPanels();
    // The second panel's limit has to fail first; otherwise finding no mark after the failed load
    // would prove nothing.
    ASSERT_FALSE(panels[1]->limitError().isEmpty());
    ASSERT_TRUE(form()->viewer().placeCursor({0, 0}));
    fWindow->actionShowInspector()->trigger();
    const QString idle = fWindow->inspectorDockText()->toPlainText();
    // Likewise the inspector has to show an element before the load, so that its disappearance can
    // be seen.
    ASSERT_TRUE(idle.startsWith(QStringLiteral("Panel 1: Pair"))) << idle.toStdString();

    form()->EditFile()->setText(QStringLiteral("/nonexistent/tessary"));
    QTest::keyClick(form()->EditFile(), Qt::Key_Return);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fWindow->statusLabel()->text(), "No file open");
    EXPECT_FALSE(fWindow->inspectorDockText()->toPlainText().contains(QStringLiteral("Panel")))
        << fWindow->inspectorDockText()->toPlainText().toStdString();
    // Both signs of a failing limit must go, the stored message and the field's colouring, on
    // every panel.
    for (const TInterpStruct* panel : panels) {
        EXPECT_TRUE(panel->limitError().isEmpty());
        EXPECT_TRUE(panel->editLimit()->styleSheet().isEmpty());
    }
    EXPECT_FALSE(fWindow->actionPlot()->isEnabled());
}

// Started as the command line starts it, with a file whose size no limit
// of the format can meet: the message comes once, and the panel whose limit
// the file did not reach is marked as a failing limit is, with the message
// as its tooltip.
TEST(AppWindowStart, TheEndOfFileMessageComesOnceAndMarksItsPanel)
{
    const QString kLimitNotReached = QStringLiteral("Reached end of file but not the requested limit");
    // Two bytes make one uInt32 with its missing bytes as zeros: no byte at all meets no limit.
    test::TTempFile tiny("");
    test::TTempFile five(std::string("\x01\x02\x03\x04\x05", 5));
    // On five bytes the first panel takes three and the second finds two where it wants ten, so
    // the mark belongs to index 1. The last panel runs to the end of the file and is content with
    // nothing.
    const std::string format = test::writeTomlFile(
        "[[panel]]\ntype = \"uInt8\"\nlimit = \"3\"\n\n[[panel]]\ntype = \"uInt8\"\nlimit = \"10\"\n\n"
        "[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
    // An empty format name means none was given and leaves the two default panels, of which the
    // first cannot have its one uInt32 from an empty file.
    const struct {
        const char* what;
        std::string format;
        std::string data;
        std::size_t panels;
        std::size_t marked;
    } cases[] = {
        {"the default panels on a tiny file", "", tiny.path(), 2, 0},
        {"a format file", format, five.path(), 3, 1},
    };
    for (const auto& c : cases) {
        TAppWindow window;
        std::vector<QString> messages;
        window.form()->ShowMessage = [&](const QString& text) { messages.push_back(text); };
        window.show();
        window.start(QString::fromStdString(c.format), QString::fromStdString(c.data));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Gives a message that was put off or repeated by a later event the chance to arrive
        // before they are counted.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(messages, std::vector<QString>{kLimitNotReached}) << c.what;
        const auto& panels = window.form()->panelStack()->stPanels();
        ASSERT_EQ(panels.size(), c.panels) << c.what;
        // Goes through all the panels, so a mark on a panel that did meet its limit fails as well.
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const bool marked = i == c.marked;
            EXPECT_EQ(panels[i]->limitError(), marked ? kLimitNotReached : QString()) << c.what << ", panel " << i;
            EXPECT_EQ(panels[i]->editLimit()->styleSheet().isEmpty(), !marked) << c.what << ", panel " << i;
            if (marked) {
                EXPECT_EQ(panels[i]->editLimit()->toolTip(), kLimitNotReached) << c.what;
            }
        }
        // A run that meets every limit takes the mark away.
        panels[c.marked]->editLimit()->setText(QStringLiteral("0"));
        window.form()->parseFile();
        EXPECT_TRUE(panels[c.marked]->limitError().isEmpty()) << c.what;
        // The limit set above counts as an edit, so a question about unsaved changes is answered
        // here and cannot wait for a user.
        window.askUnsaved = [](const QString&) { return TFormatAnswer::Discard; };
    }
    ::unlink(format.c_str());
}

}  // namespace
}  // namespace tessary
