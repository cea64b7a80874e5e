/*
 * Drives a single TInterpStruct through its setters and through simulated clicks and keystrokes,
 * then compares its properties, its edits and its geometry. The two directions are kept apart: a
 * setter shows its value in one edit without a change notification, while typing in either edit
 * copies both edits back to the properties. Closing is only a request, handed to onClose with the
 * panel as argument, and the panel stays visible. The tests block an edit's signals where they
 * need it to differ from its property, which makes an unwanted or a missing copy visible.
 */
#include "editor/interp_panel.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace tessary {
namespace {

// A shown panel, so that resizes reach resizeEvent at once.
class InterpPanelTest : public ::testing::Test {
protected:
    void SetUp() override { panel.show(); }
    TInterpStruct panel;
};

// onClose is unset here, so the click must get by without a callback and leave the panel as it
// was.
TEST_F(InterpPanelTest, FreshPanelIsEmptyAndItsCloseButtonDoesNothing)
{
    EXPECT_EQ(panel.dataType(), QString());
    EXPECT_EQ(panel.limit(), QString());
    EXPECT_EQ(panel.editData()->text(), QString());
    EXPECT_EQ(panel.editLimit()->text(), QString());
    EXPECT_FALSE(panel.onClose);
    // The stack places its panels 50 pixels apart and relies on this height.
    EXPECT_EQ(panel.height(), 50);

    QTest::mouseClick(panel.buttonClose(), Qt::LeftButton);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.dataType(), QString());
    EXPECT_EQ(panel.limit(), QString());
}

TEST_F(InterpPanelTest, ChildrenCarryTheirTextsAndPlaces)
{
    EXPECT_EQ(panel.labelData()->text(), QString("Type: "));
    EXPECT_EQ(panel.labelLimit()->text(), QString("Limit: "));
    EXPECT_EQ(panel.buttonClose()->text(), QString("x"));
    EXPECT_EQ(panel.editData()->toolTip(), QString("Insert data type or data struct name"));
    EXPECT_EQ(panel.editLimit()->toolTip(), QString("Insert the item count or \"EOF\" (End of file)"));

    EXPECT_EQ(panel.labelData()->pos(), QPoint(5, 5));
    EXPECT_EQ(panel.labelLimit()->pos(), QPoint(5, 25));
    // The label is exactly as wide as its text needs, and the edits' left edge is derived from
    // that width.
    EXPECT_EQ(panel.labelData()->size(), panel.labelData()->sizeHint());
    // Both edits start where "Type: " ends (its left 5 plus its width).
    const int editLeft = panel.labelData()->width() + 5;
    EXPECT_EQ(panel.editData()->pos(), QPoint(editLeft, 5));
    EXPECT_EQ(panel.editLimit()->pos(), QPoint(editLeft, 25));
    // QRect's bottom() is top + height - 1, so an edit at 5 that is 20 high ends at 24, just above
    // the second edit at 25.
    EXPECT_LE(panel.editData()->geometry().bottom(), 24) << "the edits overlap";
    EXPECT_EQ(panel.buttonClose()->size(), QSize(20, 20));
    EXPECT_EQ(panel.buttonClose()->y(), 5);

    EXPECT_EQ(panel.frameShape(), QFrame::Panel);
    EXPECT_EQ(panel.frameShadow(), QFrame::Raised);
    EXPECT_EQ(panel.lineWidth(), 1);
}

TEST_F(InterpPanelTest, CloseButtonKeepsFivePixelsFromTheRightEdge)
{
    // Checked before any resize by the test, so the place must already be right on first showing.
    EXPECT_EQ(panel.buttonClose()->x() + 20, panel.width() - 5) << "at the creation width";
    // The widths grow and shrink in turn, so a button that only ever moved one way would be
    // caught. At width 300 its left edge is 300 - 5 - 20 = 275.
    for (const int width : {300, 120, 640, 185}) {
        panel.resize(width, 50);
        EXPECT_EQ(panel.buttonClose()->x() + panel.buttonClose()->width(), width - 5) << "width " << width;
        EXPECT_EQ(panel.buttonClose()->y(), 5) << "width " << width;
    }
}

// A property written by the program must not run the edits' change handler.
// The handler would copy both edits back, so an edit that deliberately shows
// something else than its property reveals a call.
TEST_F(InterpPanelTest, WritingAPropertyShowsItWithoutAChangeNotification)
{
    // Member pointers let one body check both properties, each time with the other edit as the
    // witness.
    struct Case {
        const char* name;
        void (TInterpStruct::*setter)(const QString&);
        QLineEdit* (TInterpStruct::*shownIn)() const;
        QLineEdit* (TInterpStruct::*otherEdit)() const;
        QString (TInterpStruct::*otherProperty)() const;
    };
    const Case cases[] = {
        {"dataType", &TInterpStruct::setDataType, &TInterpStruct::editData, &TInterpStruct::editLimit,
         &TInterpStruct::limit},
        {"limit", &TInterpStruct::setLimit, &TInterpStruct::editLimit, &TInterpStruct::editData,
         &TInterpStruct::dataType},
    };
    for (const Case& c : cases) {
        // A new panel for each case, so the other property is still empty when the setter runs.
        TInterpStruct fresh;
        QLineEdit* other = (fresh.*c.otherEdit)();
        {
            // setText emits textChanged. Blocked, "stale" stays in the edit alone and does not
            // reach the property before the setter is tried.
            const QSignalBlocker quiet(other);
            other->setText("stale");
        }
        (fresh.*c.setter)("Double");
        EXPECT_EQ((fresh.*c.shownIn)()->text(), QString("Double")) << c.name;
        // Had the handler run, this property would now read "stale".
        EXPECT_EQ((fresh.*c.otherProperty)(), QString()) << c.name << ": the change handler ran";
    }
}

// QLineEdit::setText drops the selection and moves the caret to the end, so a repeated write of
// equal text must not have that effect.
TEST_F(InterpPanelTest, WritingTheShownTextAgainKeepsCaretAndSelection)
{
    panel.setDataType("uInt32");
    // Three characters from position 1 of "uInt32": "Int".
    panel.editData()->setSelection(1, 3);
    panel.setDataType("uInt32");
    EXPECT_EQ(panel.editData()->selectionStart(), 1);
    EXPECT_EQ(panel.editData()->selectedText(), QString("Int"));
}

TEST_F(InterpPanelTest, TypingInOneEditRefreshesBothProperties)
{
    panel.setDataType("uInt8");
    panel.setLimit("1");
    {
        // Something the program wrote to the edit past the property.
        const QSignalBlocker quiet(panel.editData());
        // The edit now shows "Double" while the property still holds "uInt8".
        panel.editData()->setText("Double");
    }
    // Behind the "1", so that the typed "0" makes "10" and not "01".
    panel.editLimit()->setCursorPosition(1);
    QTest::keyClicks(panel.editLimit(), "0");
    EXPECT_EQ(panel.limit(), QString("10"));
    // The key went to the limit edit, yet the type was refreshed too, because the handler reads
    // both edits.
    EXPECT_EQ(panel.dataType(), QString("Double"));
    EXPECT_EQ(panel.editLimit()->text(), QString("10"));
}

// The caret must stay where the keystroke left it; selections are replaced.
TEST_F(InterpPanelTest, CaretStaysWhileTypingInTheMiddle)
{
    struct Case {
        QLineEdit* (TInterpStruct::*edit)() const;
        QString (TInterpStruct::*property)() const;
        const char* start;
        int caret;
        int selectionLength;  // selected to the right of the caret
        const char* typed;
        std::vector<const char*> texts;  // after each keystroke
        std::vector<int> carets;
    };
    // In the third case "Int" is selected: "n" replaces it, giving "un32" with the caret at 2, and
    // "t" makes "unt32" with the caret at 3. In the fourth, Backspace at 2 in "100" leaves "10"
    // with the caret at 1, then "0" with the caret at 0.
    const Case cases[] = {
        {&TInterpStruct::editData, &TInterpStruct::dataType, "uInt32", 1, 0, "XY", {"uXInt32", "uXYInt32"}, {2, 3}},
        {&TInterpStruct::editLimit, &TInterpStruct::limit, "EOF", 0, 0, "12", {"1EOF", "12EOF"}, {1, 2}},
        {&TInterpStruct::editData, &TInterpStruct::dataType, "uInt32", 1, 3, "nt", {"un32", "unt32"}, {2, 3}},
        {&TInterpStruct::editLimit, &TInterpStruct::limit, "100", 2, 0, "\b\b", {"10", "0"}, {1, 0}},
    };
    for (const Case& c : cases) {
        TInterpStruct fresh;
        fresh.show();
        QLineEdit* edit = (fresh.*c.edit)();
        fresh.setDataType(c.start);
        fresh.setLimit(c.start);
        edit->setSelection(c.caret, c.selectionLength);
        // A selection of length 0 selects nothing, so the caret is placed explicitly.
        if (c.selectionLength == 0) edit->setCursorPosition(c.caret);
        // The loop indexes typed by the position in texts, so there has to be one expected text
        // per key.
        ASSERT_EQ(c.texts.size(), std::char_traits<char>::length(c.typed));
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            // '\b' in the table stands for the Backspace key, which is sent as a key and not as
            // text.
            if (c.typed[i] == '\b') QTest::keyClick(edit, Qt::Key_Backspace);
            else QTest::keyClicks(edit, QString(QChar(c.typed[i])));
            EXPECT_EQ(edit->text(), QString(c.texts[i])) << c.start << " key " << i;
            EXPECT_EQ((fresh.*c.property)(), QString(c.texts[i])) << c.start << " key " << i;
            EXPECT_EQ(edit->cursorPosition(), c.carets[i]) << c.start << " key " << i;
            EXPECT_FALSE(edit->hasSelectedText()) << c.start << " key " << i;
        }
    }
}

TEST_F(InterpPanelTest, CloseButtonPassesThePanelItself)
{
    std::vector<TInterpStruct*> senders;
    panel.onClose = [&senders](TInterpStruct* sender) { senders.push_back(sender); };
    QTest::mouseClick(panel.buttonClose(), Qt::LeftButton);
    // One click, one request; the count must hold before the first element is read.
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &panel);
    // The panel never removes itself.
    EXPECT_TRUE(panel.isVisible());
}

TEST(InterpPanelColour, PaintsItsOwnBackgroundOverItsParents)
{
    QWidget host;
    // A strong red behind the panel, so a panel that failed to fill its own background would show
    // it.
    QPalette hostPalette = host.palette();
    hostPalette.setColor(QPalette::Window, QColor(200, 30, 30));
    host.setPalette(hostPalette);
    host.setAutoFillBackground(true);
    host.resize(300, 70);
    // Owned by the host, which deletes its children when it goes out of scope.
    auto* panel = new TInterpStruct(&host);
    panel->move(0, 10);
    host.show();
    // With no colour set, the panel takes the palette's button colour.
    EXPECT_EQ(panel->color(), host.palette().color(QPalette::Button));

    const QColor marked(20, 160, 90);
    panel->setColor(marked);
    EXPECT_EQ(panel->color(), marked);
    const QImage image = host.grab().toImage();
    // The grabbed image is in device pixels, so the logical points below are multiplied by this
    // ratio.
    const qreal ratio = image.devicePixelRatio();
    // Left of "Limit: ", inside the one-pixel bevel.
    EXPECT_EQ(image.pixelColor(QPoint(2, 10 + 30) * ratio), marked);
    // Column 0 belongs to the raised frame, whose line is one pixel wide; the same row at column 2
    // is already background.
    EXPECT_NE(image.pixelColor(QPoint(0, 10 + 30) * ratio), marked) << "the bevel is missing";
}

}  // namespace
}  // namespace tessary
