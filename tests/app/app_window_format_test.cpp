// Nothing the user wrote goes without a word: Save Format keeps a format
// file's comments or asks first, an edited format is not replaced unasked,
// and the title says which format is shown and whether it is saved.
#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "support/app_window_fixture.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

using AppWindowFormat = test::TAppWindowTest;

const std::string kHandWritten = "# Two counts and the rest\n"
                                 "display = \"hex\"   # easier to read\n"
                                 "\n"
                                 "# the header\n"
                                 "[[panel]]\n"
                                 "type = \"uInt32\"\n"
                                 "limit = 2\n"
                                 "\n"
                                 "# every byte after it\n"
                                 "[[panel]]\n"
                                 "type = 'uInt8'\n"
                                 "limit = \"EOF\"\n";

// Types text into panel k's limit field as the user would.
void typeLimit(TForm1* form, std::size_t k, const char* text)
{
    QLineEdit* edit = form->panelStack()->stPanels().at(k)->editLimit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QString title(TAppWindow& window)
{
    QCoreApplication::processEvents();
    return window.windowTitle();
}

TEST_F(AppWindowFormat, SavingAnUnchangedFormatLeavesTheFileAsItIs)
{
    const std::string path = writeText(kHandWritten);
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    EXPECT_FALSE(fWindow->formatModified());
    QTest::keySequence(fWindow.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(readText(path), kHandWritten);
    EXPECT_TRUE(fLossQuestions.empty());
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(AppWindowFormat, SavingAChangeKeepsTheCommentsAroundIt)
{
    const std::string path = writeText(kHandWritten);
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    typeLimit(form(), 0, "3");
    EXPECT_TRUE(fWindow->formatModified());
    QTest::mouseClick(form()->panelStack()->Button3(), Qt::LeftButton);
    QTest::keySequence(fWindow.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(fLossQuestions.empty());
    std::string expected = kHandWritten;
    expected.replace(expected.find("limit = 2"), 9, "limit = \"3\"");
    const std::string saved = readText(path);
    EXPECT_EQ(saved.substr(0, expected.size()), expected);
    EXPECT_NE(saved.find("[[panel]]", expected.size()), std::string::npos) << saved;
    EXPECT_FALSE(fWindow->formatModified());
}

// Closing the commented panel would drop its comment: the user is asked,
// naming it, and answers Cancel, Save As and Save in turn.
TEST_F(AppWindowFormat, SavingWhatDropsACommentAsksFirst)
{
    const std::string path = writeText(kHandWritten);
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    QTest::mouseClick(form()->panelStack()->stPanels().at(0)->buttonClose(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(form()->panelStack()->stPanels().size(), 1u);

    fLossAnswer = TFormatAnswer::Cancel;
    EXPECT_FALSE(fWindow->saveFormat());
    ASSERT_EQ(fLossQuestions.size(), 1u);
    EXPECT_TRUE(fLossQuestions[0].contains("# the header")) << fLossQuestions[0].toStdString();
    EXPECT_FALSE(fLossQuestions[0].contains("# every byte")) << fLossQuestions[0].toStdString();
    EXPECT_EQ(readText(path), kHandWritten);
    EXPECT_TRUE(fWindow->formatModified());

    // Save As: the format goes to another file, this one stays.
    fLossAnswer = TFormatAnswer::SaveAs;
    const std::string other = writeText("");
    fChoice = QString::fromStdString(other);
    EXPECT_TRUE(fWindow->saveFormat());
    EXPECT_EQ(fChosen, 1);
    EXPECT_EQ(readText(path), kHandWritten);
    EXPECT_NE(readText(other).find("type = \"uInt8\""), std::string::npos);
    EXPECT_EQ(fWindow->formatPath().toStdString(), other);

    // Save over the first: only the header's panel and its comment go.
    ASSERT_TRUE(fWindow->saveFormatTo(QString::fromStdString(path)));
    EXPECT_EQ(fLossQuestions.size(), 3u);
    fLossAnswer = TFormatAnswer::Save;
    ASSERT_TRUE(fWindow->saveFormatTo(QString::fromStdString(path)));
    EXPECT_EQ(readText(path), "# Two counts and the rest\ndisplay = \"hex\"   # easier to read\n\n"
                              "# every byte after it\n[[panel]]\ntype = 'uInt8'\nlimit = \"EOF\"\n");
}

// A panel's comments stay with the panel, not with its number: closing a
// panel above one whose limit changed drops the closed panel's comment only.
TEST_F(AppWindowFormat, CommentsFollowTheirPanelWhenOneAboveIsClosed)
{
    const std::string path = writeText("# the magic\n[[panel]]\ntype = \"uInt32\"\nlimit = \"1\"\n\n"
                                       "# the count\n[[panel]]\ntype = \"uInt16\"\nlimit = \"1\"\n\n"
                                       "# the rest\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    QTest::mouseClick(form()->panelStack()->stPanels().at(0)->buttonClose(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(form()->panelStack()->stPanels().size(), 2u);
    typeLimit(form(), 0, "2");
    // A panel added after them goes at the end.
    QTest::mouseClick(form()->panelStack()->Button3(), Qt::LeftButton);

    fLossAnswer = TFormatAnswer::Save;
    ASSERT_TRUE(fWindow->saveFormat());
    ASSERT_EQ(fLossQuestions.size(), 1u);
    EXPECT_TRUE(fLossQuestions[0].contains("# the magic")) << fLossQuestions[0].toStdString();
    EXPECT_FALSE(fLossQuestions[0].contains("# the count")) << fLossQuestions[0].toStdString();
    EXPECT_EQ(readText(path), "# the count\n[[panel]]\ntype = \"uInt16\"\nlimit = \"2\"\n\n"
                              "# the rest\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n\n"
                              "[[panel]]\ntype = \"Int32\"\nlimit = \"EOF\"\n");

    // Saved, the panels are the file's as they now stand: closing the first
    // again takes its own comment.
    QTest::mouseClick(form()->panelStack()->stPanels().at(0)->buttonClose(), Qt::LeftButton);
    QCoreApplication::processEvents();
    typeLimit(form(), 0, "7");
    ASSERT_TRUE(fWindow->saveFormat());
    ASSERT_EQ(fLossQuestions.size(), 2u);
    EXPECT_TRUE(fLossQuestions[1].contains("# the count")) << fLossQuestions[1].toStdString();
    EXPECT_EQ(readText(path), "# the rest\n[[panel]]\ntype = \"uInt8\"\nlimit = \"7\"\n\n"
                              "[[panel]]\ntype = \"Int32\"\nlimit = \"EOF\"\n");
}

TEST_F(AppWindowFormat, SaveAsOverAFormatFileKeepsItsComments)
{
    const std::string path = writeText(kHandWritten);
    fChoice = QString::fromStdString(path);
    // The default format differs from the file's only in its display and the first limit.
    ASSERT_TRUE(fWindow->saveFormatAs());
    EXPECT_TRUE(fLossQuestions.empty());
    const std::string saved = readText(path);
    EXPECT_NE(saved.find("# easier to read"), std::string::npos) << saved;
    EXPECT_NE(saved.find("# the header"), std::string::npos) << saved;
    EXPECT_NE(saved.find("display = \"base10\""), std::string::npos) << saved;
}

// Every way of replacing an edited format asks: Cancel keeps it, Discard
// lets it go, Save writes it first.
TEST_F(AppWindowFormat, AnEditedFormatIsNotReplacedUnasked)
{
    const std::string path = writeText(kHandWritten);
    const std::string empty = writeText("");
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    typeLimit(form(), 0, "7");

    fUnsavedAnswer = TFormatAnswer::Cancel;
    EXPECT_FALSE(fWindow->openFormat(QString::fromStdString(empty)));
    ASSERT_EQ(fUnsavedQuestions.size(), 1u);
    const QString name = QString::fromStdString(path).section('/', -1);
    EXPECT_TRUE(fUnsavedQuestions[0].contains(name)) << fUnsavedQuestions[0].toStdString();
    EXPECT_EQ(form()->panelStack()->stPanels().at(0)->limit(), "7");

    // A dropped format asks the same.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(empty))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fWindow.get(), &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fWindow.get(), &drop);
    EXPECT_EQ(fUnsavedQuestions.size(), 2u);
    EXPECT_EQ(form()->panelStack()->stPanels().size(), 2u);

    // Quitting asks, and Cancel keeps the window.
    EXPECT_FALSE(fWindow->close());
    EXPECT_EQ(fUnsavedQuestions.size(), 3u);
    EXPECT_TRUE(fWindow->isVisible());

    fUnsavedAnswer = TFormatAnswer::Save;
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(empty)));
    EXPECT_NE(readText(path).find("limit = \"7\""), std::string::npos);
    EXPECT_TRUE(form()->panelStack()->stPanels().empty());

    // The empty format came from a file and is unchanged: nothing to ask.
    fUnsavedQuestions.clear();
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    EXPECT_TRUE(fUnsavedQuestions.empty());

    // A format that came from no file is compared with the default one.
    TAppWindow fresh;
    int asked = 0;
    fresh.askUnsaved = [&](const QString&) {
        ++asked;
        return TFormatAnswer::Discard;
    };
    EXPECT_TRUE(fresh.openFormat(QString::fromStdString(path)));
    EXPECT_EQ(asked, 0);
    fresh.actionBigEndian()->trigger();
    EXPECT_TRUE(fresh.close());
    EXPECT_EQ(asked, 1);
}

TEST_F(AppWindowFormat, TheTitleNamesTheDataTheFormatAndWhetherItIsSaved)
{
    EXPECT_EQ(title(*fWindow), "Tessary");
    fWindow->actionBigEndian()->trigger();
    EXPECT_EQ(title(*fWindow), "Untitled format* \u2014 Tessary");
    fWindow->actionLittleEndian()->trigger();
    EXPECT_EQ(title(*fWindow), "Tessary");

    test::TTempFile data("\x01\x02\x03\x04\x05");
    load(data.path());
    const QString dataName = QString::fromStdString(data.path()).section('/', -1);
    const std::string path = writeText(kHandWritten);
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(path)));
    const QString formatName = QString::fromStdString(path).section('/', -1);
    EXPECT_EQ(title(*fWindow), dataName + " \u2014 " + formatName + " \u2014 Tessary");
    typeLimit(form(), 0, "1");
    EXPECT_EQ(title(*fWindow), dataName + " \u2014 " + formatName + "* \u2014 Tessary");
    ASSERT_TRUE(fWindow->saveFormat());
    EXPECT_EQ(title(*fWindow), dataName + " \u2014 " + formatName + " \u2014 Tessary");
    // A struct edit marks it as well.
    QTest::mouseClick(form()->Panel4()->Button2(), Qt::LeftButton);
    EXPECT_EQ(title(*fWindow), dataName + " \u2014 " + formatName + "* \u2014 Tessary");
}

}  // namespace
}  // namespace tessary
