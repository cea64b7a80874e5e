// The find bar in the window: Ctrl+F opens it, Return and F3 find the next
// match from the cursor, Shift+F3 the previous, with a note when they wrap;
// a match inside an element lands on it and the next goes past it; errors
// of the query show in the bar; whole elements only; Esc gives the display
// the focus back; Cancel drops the search.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <string>

#include "app/find_bar.h"
#include "support/app_window_fixture.h"
#include "support/counting_bytes.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"

namespace tessary {
namespace {

using test::countingBytes;

// Fixture for the find bar tests. SetUp() only writes the 1024 counting bytes; each test picks its
// panels through loadWith(), enters a query with type() and runs it with find(). The value 200
// stands at 200, 456, 712 and 968, which is where the expected offsets come from.
class FindWindow : public test::TAppWindowTest {
protected:
    void SetUp() override
    {
        // This override replaces the base's SetUp(), so the base's part has to be called by hand.
        TAppWindowTest::SetUp();
        fFile = std::make_unique<test::TTempFile>(countingBytes(1024));
    }
    void loadWith(std::vector<TPanelFormat> panels, TByteOrder order = TByteOrder::Little)
    {
        TFormat format;
        format.panels = std::move(panels);
        format.byteOrder = order;
        // The panels are set before the file is loaded, so it is read with them from the start.
        form()->applyFormat(format);
        load(fFile->path());
    }
    [[nodiscard]] TFindBar* bar() const { return fWindow->findBar(); }
    void type(const QString& query)
    {
        QTest::keyClick(fWindow.get(), Qt::Key_F, Qt::ControlModifier);
        // Replaces the whole query, so a test can call this repeatedly without clearing the field.
        bar()->field()->setText(query);
    }
    // A key in the field, and the search it starts waited for.
    void find(Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(bar()->field(), key, modifiers);
        bar()->waitForResult();
    }
    // With no cursor this gives the largest 64-bit number, which no offset in a 1024-byte file can
    // equal, so a comparison fails instead of throwing.
    [[nodiscard]] std::uint64_t cursorOffset() const { return form()->viewer().cursorOffset().value_or(~0ULL); }
    // {99, -1} is likewise a place no test expects.
    [[nodiscard]] TElementPlace cursor() const { return form()->viewer().cursor().value_or(TElementPlace{99, -1}); }
    std::unique_ptr<test::TTempFile> fFile;
};

TEST_F(FindWindow, CtrlFOpensTheBarAndReturnF3AndShiftF3StepThroughTheMatches)
{
    loadWith({{"uInt8", "EOF"}});
    type(QStringLiteral("uInt8:200"));
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar()->field());
    // The steps depend on their order, as each search starts from the cursor the one before left.
    // Matches lie 256 apart; 968 + 256 = 1224 is past the end, so the fifth step wraps to 200 and
    // Shift+F3 from there wraps back to 968.
    struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::uint64_t offset;
        QString note;
    } const steps[] = {
        {Qt::Key_Return, {}, 200, QStringLiteral("0xC8")},
        {Qt::Key_F3, {}, 456, QStringLiteral("0x1C8")},
        {Qt::Key_Return, {}, 712, QStringLiteral("0x2C8")},
        {Qt::Key_F3, {}, 968, QStringLiteral("0x3C8")},
        {Qt::Key_F3, {}, 200, QStringLiteral("Passed the end of the file: found from the start.")},
        {Qt::Key_F3, Qt::ShiftModifier, 968, QStringLiteral("Passed the start of the file: found from the end.")},
        {Qt::Key_Return, Qt::ShiftModifier, 712, QStringLiteral("0x2C8")},
    };
    for (const auto& step : steps) {
        find(step.key, step.modifiers);
        EXPECT_EQ(cursorOffset(), step.offset) << "key " << step.key;
        EXPECT_EQ(bar()->note()->text(), step.note);
    }
    EXPECT_FALSE(bar()->progress()->isVisible()) << "no progress once done";
}

TEST_F(FindWindow, AMatchInsideAnElementLandsOnItAndTheNextGoesPastIt)
{
    loadWith({{"Int32", "EOF"}});
    type(QStringLiteral("bytes:C9 CA"));
    find();
    // Elements are 4 bytes, and 201 / 4 gives element 50, at 200.
    EXPECT_EQ(cursor(), (TElementPlace{0, 50})) << "201 lies in the element at 200";
    find();
    // The cursor stands at 200, before the match at 201, so a search from the next byte would find
    // the same one again. The next hit is at 457, and 457 / 4 gives 114.
    EXPECT_EQ(cursor(), (TElementPlace{0, 114})) << "457, not 201 again";
    find(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(cursor(), (TElementPlace{0, 50}));
}

TEST_F(FindWindow, FindsFromTheCursorAndHonoursTheByteOrder)
{
    loadWith({{"uInt16", "EOF"}}, TByteOrder::Big);
    form()->showElement({0, 200});  // offset 400
    // Big-endian, 0xC9CA is the bytes C9 CA. Little-endian it would be CA C9, which rising bytes
    // never contain.
    type(QStringLiteral("uInt16:0xC9CA"));
    find();
    EXPECT_EQ(cursorOffset(), 456U) << "C9 CA from 457 read big-endian, in the element at 456";
}

TEST_F(FindWindow, OnlyWholeElementsSearchesTheStartsOfPanelsOfTheType)
{
    loadWith({{"uInt16", "EOF"}});
    // Little-endian, so the bytes sought are C9 CA, found at 201, 457, 713 and 969.
    type(QStringLiteral("uInt16:0xCAC9"));
    find();
    EXPECT_EQ(cursor(), (TElementPlace{0, 100})) << "C9 CA at 201, inside the element at 200";
    bar()->wholeElements()->setChecked(true);
    find();
    // These offsets are all odd, while the 2-byte elements start at even ones.
    EXPECT_EQ(bar()->note()->text(), QStringLiteral("No match.")) << "201 starts no element";
    bar()->field()->setText(QStringLiteral("uInt16:0xC9C8"));
    find();
    // The failed search left the cursor at 200, where C8 C9 also stands, so the next match is 456
    // and not 200.
    EXPECT_EQ(cursorOffset(), 456U) << "C8 C9 at 456, the next element start after the cursor";
    bar()->field()->setText(QStringLiteral("bytes:C8C9"));
    find();
    EXPECT_EQ(bar()->note()->text(), QStringLiteral("Only whole elements of panels takes a TYPE:VALUE query."));
}

TEST_F(FindWindow, AFaultyQueryIsToldInTheBarAndMovesNothing)
{
    loadWith({{"uInt8", "EOF"}});
    form()->showElement({0, 7});
    // Three different faults: a value above uInt8's 255, a bad hex digit, and text with no type or
    // value.
    for (const QString& query : {QStringLiteral("uInt8:300"), QStringLiteral("bytes:4G"), QStringLiteral("nothing")}) {
        type(query);
        find();
        EXPECT_FALSE(bar()->note()->text().isEmpty()) << query.toStdString();
        EXPECT_FALSE(bar()->searching());
        EXPECT_EQ(cursor(), (TElementPlace{0, 7})) << query.toStdString();
    }
    type(QStringLiteral("bytes:4G"));
    find();
    // Columns count from 1 over the whole query: "bytes:" takes six, 4 is the seventh and G the
    // eighth.
    EXPECT_EQ(bar()->note()->text(), QStringLiteral("column 8: not a hex digit: \"G\""));
}

TEST_F(FindWindow, EscClosesTheBarAndTheDisplaysKeysActOnTheMatch)
{
    loadWith({{"uInt8", "EOF"}});
    type(QStringLiteral("uInt8:77"));
    find();
    QTest::keyClick(bar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form()->ScrollBarDisplay());
    // Sent to whichever widget has the focus, so the key works only if Esc really handed the focus
    // over.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("77"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(cursorOffset(), 78U);
}

TEST_F(FindWindow, CancelDropsTheSearchAndARunDropsItsResult)
{
    loadWith({{"uInt8", "EOF"}});
    form()->showElement({0, 3});
    type(QStringLiteral("uInt8:200"));
    // Not find(), which would wait for the search to end before Cancel could be clicked.
    QTest::keyClick(bar()->field(), Qt::Key_Return);
    bar()->cancelButton()->click();
    bar()->waitForResult();
    // The match at 200 would have moved the cursor; still being at 3 shows that no result was
    // applied.
    EXPECT_EQ(cursorOffset(), 3U);
    EXPECT_EQ(bar()->note()->text(), QStringLiteral("Search cancelled."));
    EXPECT_FALSE(bar()->searching());
}

}  // namespace
}  // namespace tessary
