// The window by keyboard: the keys the menus name reach them from any field,
// the display's context menu and the inspector without a mouse, a focus ring
// on every control; and the things around them: the inspector's size, the
// status line, the actions that need a file, error boxes, the open dialog.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "app/app_window.h"
#include "app/main_window.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "support/temp_file.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"

namespace tessary {
namespace {

// Claims every key for itself, as a line edit claims Ctrl+E where that key
// means "end of line" (X11 key bindings; the offscreen platform has others).
class TClaimsEveryKey final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride) return false;
        event->accept();
        return true;
    }
};

// Runs act on the first modal widget of type T that shows, from inside its
// own event loop.
template <class T>
void whenModal(const std::function<void(T*)>& act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (T* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(widget);
        }
    });
    timer->start();
}

class WindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        fWindow = std::make_unique<TAppWindow>();
        fWindow->form()->ShowMessage = [this](const QString& text) { fMessages.push_back(text); };
        fWindow->show();
        fWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
        // The pointer away from the display, unless a test puts it there.
        QCursor::setPos(fWindow->mapToGlobal(QPoint(-100, -100)));
    }
    [[nodiscard]] TForm1* form() const { return fWindow->form(); }
    [[nodiscard]] const TDocument& document() const { return form()->document(); }
    void load(const std::string& path) { fWindow->loadData(QString::fromStdString(path)); }
    [[nodiscard]] static QImage pixels(QWidget* widget)
    {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    [[nodiscard]] static QString hexText(std::uint64_t offset)
    {
        return QStringLiteral("0x") + QString::number(offset, 16).toUpper();
    }
    [[nodiscard]] static QStringList actionNames(const QMenu* menu)
    {
        QStringList names;
        for (const QAction* action : menu->actions()) names << action->text();
        return names;
    }

    std::unique_ptr<TAppWindow> fWindow;
    std::vector<QString> fMessages;
};

TEST_F(WindowKeys, TheMenusKeysReachThemFromEveryField)
{
    test::TTempFile data(std::string(64, '\x01'));
    load(data.path());
    QTest::mouseClick(form()->Panel4()->Button2(), Qt::LeftButton);
    const auto& panels = form()->panelStack()->stPanels();
    const std::vector<QLineEdit*> fields = {form()->EditFile(), panels[0]->editData(), panels[1]->editLimit(),
                                            form()->Panel4()->EditStName()};
    TClaimsEveryKey claim;
    for (QLineEdit* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString() + " " + field->text().toStdString());
        field->installEventFilter(&claim);
        field->setFocus(Qt::TabFocusReason);
        const QString text = field->text();
        const TByteOrder before = document().format().byteOrder;
        const std::uint64_t runs = form()->runCount();
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        EXPECT_NE(document().format().byteOrder, before);
        EXPECT_EQ(form()->runCount(), runs + 1);
        QTest::keyClick(field, Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(document().displayFormat(), dfHex);
        QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(document().displayFormat(), dfBase10);
        EXPECT_EQ(field->text(), text);
        EXPECT_TRUE(field->hasFocus());
        field->removeEventFilter(&claim);
    }

    // Keys that no menu names stay the field's.
    QLineEdit* edit = form()->EditFile();
    edit->setFocus(Qt::TabFocusReason);
    edit->setText(QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), "xabc");
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), "xabc");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "xabc");
}

// The Menu key and Shift+F10 on the display (its scroll bar has the focus)
// open the element's menu, for the first element shown or the one under the
// pointer; so does the platform's keyboard menu event.
TEST_F(WindowKeys, TheMenuKeyOpensTheElementsMenu)
{
    test::TTempFile data(std::string(5000, '\x01'));
    load(data.path());
    TMyScrollBar* bar = form()->ScrollBarDisplay();
    ASSERT_TRUE(bar->isEnabled());
    const std::int64_t perLine = form()->sections().at(1).lineEntry(1);
    bar->setPosition(3);
    const std::uint64_t firstShown = 4 + 2 * static_cast<std::uint64_t>(perLine);
    const std::function<void()> asks[] = {
        [&] { QTest::keyClick(bar, Qt::Key_Menu); },
        [&] { QTest::keyClick(bar, Qt::Key_F10, Qt::ShiftModifier); },
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(bar, &event);
        },
    };
    for (const auto& ask : asks) {
        bar->setFocus(Qt::TabFocusReason);
        ask();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QStringList names = actionNames(menu);
        EXPECT_TRUE(names.contains("Copy Offset") && names.contains("Plot This Panel"))
            << names.join(", ").toStdString();
        const QList<QAction*> actions = menu->actions();
        const auto copy =
            std::find_if(actions.begin(), actions.end(), [](QAction* a) { return a->text() == "Copy Offset"; });
        ASSERT_NE(copy, actions.end());
        (*copy)->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), hexText(firstShown));
        menu->close();
    }

    // Under the pointer: the second element of the line below the top.
    TImageDisplay* display = form()->ImageDisplay();
    const QPoint hovered(10 + form()->sections().at(1).elementWidthAt(0) + 5 + 2, 10 + 15 + 7);
    QCursor::setPos(display->mapToGlobal(hovered));
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key_Menu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        if (action->text() == "Copy Offset") action->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), hexText(firstShown + static_cast<std::uint64_t>(perLine) + 1));
    menu->close();
}

TEST_F(WindowKeys, CtrlIInspectsTheFirstElementShownOrTheOneUnderThePointer)
{
    std::vector<QString> shown;
    fWindow->showInspector = [&](const QString& text) { shown.push_back(text); };
    EXPECT_FALSE(fWindow->actionInspect()->isEnabled());
    EXPECT_EQ(fWindow->actionInspect()->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    test::TTempFile data(std::string(5000, '\x02'));
    load(data.path());
    const std::int64_t perLine = form()->sections().at(1).lineEntry(1);
    form()->ScrollBarDisplay()->setPosition(2);
    // From a field, too.
    form()->EditFile()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form()->EditFile(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Panel 2: uInt8"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Element %1 at").arg(perLine))) << shown[0].toStdString();
    EXPECT_EQ(shown[0], fWindow->form()->inspectorText({12, 12}));

    const QPoint hovered(12, 10 + 2 * 15 + 3);
    QCursor::setPos(form()->ImageDisplay()->mapToGlobal(hovered));
    QTest::keyClick(form()->EditFile(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Element %1 at").arg(3 * perLine))) << shown[1].toStdString();
}

// Tab after Tab through the window: each control looks different while it
// has the focus, at its edge or inside; the display is ringed as a whole
// while its scroll bar has the focus.
TEST_F(WindowKeys, EveryControlShowsWhenItHasTheFocus)
{
    test::TTempFile data(std::string(5000, '\x01'));
    load(data.path());
    QTest::mouseClick(form()->Panel4()->Button2(), Qt::LeftButton);
    QTest::mouseClick(form()->Panel4()->ButtonStAdd(), Qt::LeftButton);
    for (int i = 0; i < 8; ++i) QTest::mouseClick(form()->panelStack()->Button3(), Qt::LeftButton);
    ASSERT_TRUE(form()->panelStack()->ScrollBar1()->isEnabled());
    ASSERT_TRUE(form()->ScrollBarDisplay()->isEnabled());

    const auto area = [&](QWidget* w) { return w == form()->ScrollBarDisplay() ? form()->PanelDisplay() : w; };
    form()->EditFile()->setFocus(Qt::OtherFocusReason);
    std::set<QString> kinds;
    for (int step = 0; step < 200; ++step) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        if (step > 0 && w == form()->EditFile()) break;
        const std::string name = w->metaObject()->className();
        SCOPED_TRACE(name + " at step " + std::to_string(step));
        kinds.insert(QString::fromStdString(name));
        const QImage focused = area(w)->grab().toImage();
        QTest::keyClick(w, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), w);
        const QImage unfocused = area(w)->grab().toImage();
        EXPECT_NE(focused, unfocused);
        if (area(w) != w) {
            // The left edge, away from the scroll bar: the ring is the display's.
            const QRect edge(0, 0, 3, focused.height());
            EXPECT_NE(focused.copy(edge), unfocused.copy(edge));
        }
    }
    for (const char* kind : {"QLineEdit", "QPushButton", "QListWidget", "QComboBox", "QRadioButton", "QScrollBar",
                             "tessary::TMyScrollBar"})
        EXPECT_TRUE(kinds.count(QString::fromLatin1(kind))) << kind;
}

// A struct of hundreds of entries: the tip keeps its head (panel, element,
// offset, bytes) and fits the screen, counting the entries it leaves out.
TEST_F(WindowKeys, TheInspectorTipOfALongStructFitsTheScreen)
{
    std::string bytes(400, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    test::TTempFile data(bytes);
    load(data.path());
    form()->applyFormat(
        TFormat{dfBase10, TByteOrder::Little, {{"Wide", std::vector<TTypeIndex>(400, tiUInt8)}}, {{"Wide", "1"}}});
    TImageDisplay* display = form()->ImageDisplay();
    const QPoint at(12, 12);
    QHelpEvent help(QEvent::ToolTip, at, display->mapToGlobal(at));
    QApplication::sendEvent(display, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    const QString text = QToolTip::text();
    // The tip as shown: whole on the screen, one line per line of text (a
    // line wider than the screen would wrap, and the tip grow past its top).
    QLabel* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible()) tip = qobject_cast<QLabel*>(widget);
    ASSERT_NE(tip, nullptr);
    const QRect screen = display->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(tip->geometry())) << tip->width() << "x" << tip->height();
    EXPECT_FALSE(tip->wordWrap());
    QToolTip::hideText();
    const QStringList lines = text.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "Panel 1: Wide");
    EXPECT_EQ(lines[1], "Element 0 at offset 0x0 (0), 400 bytes");
    EXPECT_TRUE(lines[2].startsWith("Bytes: 00 01 02 03")) << lines[2].toStdString();
    EXPECT_EQ(lines.back(), "Read little-endian");
    const QString more = lines[lines.size() - 2];
    ASSERT_TRUE(more.startsWith(QStringLiteral("\u2026 ")) && more.endsWith(" more")) << more.toStdString();
    EXPECT_EQ(more.section(' ', 1, 1).toInt() + (lines.size() - 5), 400);
}

TEST_F(WindowKeys, TheStatusTextIsElidedNotCut)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QString(40, QLatin1Char('n')) + QStringLiteral(".bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300, '\x01'));
    file.close();
    fWindow->loadData(path);
    ASSERT_TRUE(fMessages.empty());
    fWindow->resize(400, fWindow->height());
    QApplication::processEvents();
    // The text does not hold the window wide; it is cut with an ellipsis,
    // painted as a label of that text would be, and told whole on hovering.
    EXPECT_EQ(fWindow->width(), 400);
    QLabel* status = fWindow->statusLabel();
    const QString whole = fWindow->statusText();
    EXPECT_EQ(status->text(), whole);
    const auto paintedAs = [&](const QString& text) {
        QLabel label(text);
        label.setFont(status->font());
        label.setPalette(status->palette());
        label.setAlignment(status->alignment());
        label.resize(status->size());
        return pixels(&label);
    };
    const QString elided = status->fontMetrics().elidedText(whole, Qt::ElideRight, status->contentsRect().width());
    ASSERT_TRUE(elided.endsWith(QStringLiteral("\u2026"))) << elided.toStdString();
    EXPECT_EQ(pixels(status), paintedAs(elided));
    const QPoint at(status->width() / 2, status->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, status->mapToGlobal(at));
    QApplication::sendEvent(status, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), whole);
    QToolTip::hideText();

    fWindow->resize(790, fWindow->height());
    QApplication::processEvents();
    EXPECT_EQ(pixels(status), paintedAs(fWindow->statusText()));
}

TEST_F(WindowKeys, GoToAndPlotNeedAFile)
{
    const auto enabled = [&] {
        return std::vector<bool>{fWindow->actionGoTo()->isEnabled(), fWindow->actionPlot()->isEnabled(),
                                 fWindow->actionInspect()->isEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(3, false));
    test::TTempFile data("abcd");
    load(data.path());
    EXPECT_EQ(enabled(), std::vector<bool>(3, true));
    load("/nonexistent/file");
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(enabled(), std::vector<bool>(3, false));
    EXPECT_EQ(fWindow->statusLabel()->text(), "No file open");
}

TEST_F(WindowKeys, ErrorBoxesCarryTheWarningIcon)
{
    TAppWindow window;
    window.show();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        icon = box->icon();
        text = box->text();
        box->accept();
    });
    window.loadData(QStringLiteral("/nonexistent/file"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(text.startsWith("The file does not exist or is already opened")) << text.toStdString();
}

TEST_F(WindowKeys, OpenFileStartsInTheFolderOfTheFileLoaded)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abcd");
    file.close();
    fWindow->loadData(path);
    ASSERT_TRUE(fMessages.empty());
    QString started;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        started = dialog->directory().absolutePath();
        dialog->reject();
    });
    fWindow->actionOpenFile()->trigger();
    EXPECT_EQ(started, QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(document().path(), path.toStdString()) << "cancelled: the file stays";
}

}  // namespace
}  // namespace tessary
