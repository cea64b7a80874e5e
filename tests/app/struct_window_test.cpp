// Structs made in the window's editor, read by the window's runs.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "editor/struct_editor_driver.h"
#include "layout/run_sections.h"
#include "run/run_plan.h"
#include "support/interp_support.h"
#include "support/recording_painter.h"
#include "support/temp_file.h"
#include "support/window_fixture.h"
#include "view/display_view.h"

namespace tessary {
namespace {

using Texts = std::vector<std::string>;

// The window shown offscreen with messages collected; the user's hands on
// its struct editor.
class StructWindow : public test::TWindowTest {
protected:
    // Fills in the fields and makes no run; a load or updateFormat must follow before the sections
    // reflect them.
    void setPanel(std::size_t i, const char* dataType, const char* limit)
    {
        TInterpStruct* panel = fForm->panelStack()->stPanels().at(i);
        panel->setDataType(QString::fromUtf8(dataType));
        panel->setLimit(QString::fromUtf8(limit));
    }
    void updateFormat() { QTest::mouseClick(fForm->panelStack()->Button4(), Qt::LeftButton); }

    // The texts of every section the window's last run made, made again the
    // same way (its format, its catalog, its display format) on a recording
    // painter, since the window's own sections paint only onto its image.
    // The element counts must agree with the window's sections.
    [[nodiscard]] std::vector<Texts> shownTexts() const
    {
        // Reads the panels, the catalog and the display format as they are now, so call it only
        // with a file open and with no edits since the last run. Otherwise it gives the texts of a
        // run the window has not made.
        std::vector<TPanelFormat> format;
        for (const TInterpStruct* panel : fForm->panelStack()->stPanels())
            format.push_back({panel->dataType().toStdString(), panel->limit().toStdString()});
        const TRunPlan plan =
            planRun(*fForm->fileStream(), format, fForm->userStructs(), {fForm->displayFormat(), "."});
        test::TFixedPitchMetrics metrics(7);
        // Declared before the sections, which draw on it through the pointer they are given, so it
        // is destroyed after them.
        test::TRecordingPainter painter;
        const auto sections = buildSections(plan, fForm->fileStream(), metrics, &painter, 358);
        EXPECT_EQ(sections.size(), fForm->sections().size());
        std::vector<Texts> texts;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            // The size check above does not stop the function when it fails, so this guard keeps a
            // shorter list in the window from being read past its end.
            if (i < fForm->sections().size()) {
                EXPECT_EQ(sections[i].elementCount(), fForm->sections()[i].elementCount()) << i;
            }
            // The painter keeps adding calls; clearing it here keeps each section's texts apart.
            painter.calls.clear();
            // Draws all lines of the section, not just those that fit the window, so the test
            // files are kept small.
            sections[i].draw(0, 0, sections[i].LinesCount());
            Texts& shown = texts.emplace_back();
            for (const test::TTextCall& call : painter.calls) shown.push_back(call.text);
        }
        return texts;
    }

    // A new driver for each call is fine, as the selection lives in the editor: a typeName after
    // makeStruct renames the struct just made.
    [[nodiscard]] test::TStructEditorDriver user() const { return test::TStructEditorDriver(fForm->Panel4()); }
};

TEST_F(StructWindow, AStructReadsItsEntriesBackToBackInEveryDisplayFormat)
{
    // Int8 and uInt32 are read without padding and take 1 + 4 = 5 bytes: FF is -1, 01 00 00 00 is
    // 1, and AB is left for the second panel as 171.
    user().makeStruct(QStringLiteral("Pair"), {tiInt8, tiUInt32});
    ASSERT_EQ(fForm->userStructs().size(), 1u);
    setPanel(0, "pAIR", "1");
    test::TTempFile file(std::string("\xFF\x01\x00\x00\x00\xAB", 6));
    load(file.path());
    ASSERT_TRUE(fMessages.empty());

    struct TCase {
        QRadioButton* button;
        Texts pair;
        Texts rest;  // what the uInt8 panel reads after the struct's 5 bytes
    };
    // Hex comes first because base 10 is already checked at the start; in this order both clicks
    // change the format and cause a run.
    const TCase cases[] = {
        {fForm->RadioButton2(), {"[ -01 | 00000001 ]"}, {"AB"}},
        {fForm->RadioButton1(), {"[ -1 | 1 ]"}, {"171"}},
    };
    for (const TCase& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(fForm->sections().size(), 2u);
        EXPECT_EQ(fForm->sections()[0].elementCount(), 1);
        EXPECT_EQ(fForm->sections()[1].elementCount(), 1);
        EXPECT_EQ(shownTexts(), (std::vector<Texts>{c.pair, c.rest}));
    }
}

TEST_F(StructWindow, AStructWithoutEntriesReadsOneByteAsNoItems)
{
    // With no structs yet, New names this one Struct0; the panel asks for it in capitals.
    user().clickNew();
    setPanel(0, "STRUCT0", "EOF");
    test::TTempFile file("abc");
    load(file.path());
    ASSERT_EQ(fForm->sections().size(), 2u);
    // A struct without entries still moves on one byte per element, so three bytes give three
    // elements and the EOF limit is reached. An element of no size would never get there.
    EXPECT_EQ(fForm->sections()[0].elementCount(), 3);
    const Texts noItems(3, "no items to display");
    EXPECT_EQ(shownTexts(), (std::vector<Texts>{noItems, {}}));
}

TEST_F(StructWindow, PanelsFindStructsByNameWithTheirOwnRules)
{
    // Made in this order: the catalog order decides between equal names.
    user().makeStruct(QStringLiteral("MyStruct"), {tiUInt8});
    // Equal to the first name apart from case, but signed: byte FF shows as 255 through the first
    // struct and as -1 through this one, which tells which was found.
    user().makeStruct(QStringLiteral("mystruct"), {tiInt8});
    user().makeStruct(QStringLiteral("\u00C4b"), {tiUInt32});
    user().makeStruct(QStringLiteral("Byte"), {tiInt8, tiInt8});
    user().typeName(QStringLiteral("int8"));  // now unreachable
    user().makeStruct(QStringLiteral("Blank"), {tiInt8, tiUInt8});
    user().typeName(QString());
    ASSERT_EQ(fForm->userStructs().size(), 5u);
    // Renaming keeps the struct's place in the catalog.
    EXPECT_EQ(fForm->userStructs()[3].Key, "int8");
    EXPECT_EQ(fForm->userStructs()[4].Key, "");

    test::TTempFile file(std::string("\xFF\xFE\x01\x02", 4));
    load(file.path());
    struct TCase {
        const char* dataType;
        Texts texts;
        std::int64_t rest;  // bytes left for the uInt8 panel
    };
    // Built-in types win over structs: INT8 gives a bare -1, where the struct of that name would
    // give [ -1 | -2 ]. An unknown type uses up one byte of the four, hence 3 left. The uInt32
    // takes all four, lowest byte first, as 0x0201FEFF.
    const TCase cases[] = {
        {"mystruct", {"[ 255 ]"}, 3}, {"MYSTRUCT", {"[ 255 ]"}, 3},
        {"INT8", {"-1"}, 3},          {"Int8", {"-1"}, 3},
        {"", {"[ -1 | 254 ]"}, 2},    {"\u00C4B", {"[ " + std::to_string(0x0201FEFFu) + " ]"}, 0},
        {"\u00E4B", {"unknown"}, 3},  // only a to z change case
        {"byte", {"unknown"}, 3},
    };
    for (const TCase& c : cases) {
        setPanel(0, c.dataType, "1");
        updateFormat();
        const std::vector<Texts> texts = shownTexts();
        ASSERT_EQ(texts.size(), 2u) << c.dataType;
        EXPECT_EQ(texts[0], c.texts) << c.dataType;
        EXPECT_EQ(fForm->sections()[1].elementCount(), c.rest) << c.dataType;
    }

    // Deleting a struct leaves the panels alone; they find the next of the name.
    setPanel(0, "MyStruct", "1");
    // Rows move up after a delete, so row 0 is deleted twice: first the unsigned struct, after
    // which the name finds the signed one and FF reads as -1, then that one too.
    const std::pair<int, const char*> deletes[] = {{0, "[ -1 ]"}, {0, "unknown"}};
    for (const auto& [row, expected] : deletes) {
        user().clickStruct(row);
        user().clickDelete();
        updateFormat();
        EXPECT_EQ(fForm->panelStack()->stPanels()[0]->dataType(), "MyStruct");
        EXPECT_EQ(shownTexts().at(0), Texts{expected});
    }
}

TEST_F(StructWindow, NewAfterADeleteMakesADuplicateThatPanelsNeverReach)
{
    // New numbers a struct by how many exist. This one becomes Struct0; once it is deleted one
    // struct is left, so the next New gives Struct1 a second time.
    user().clickNew();
    user().makeStruct(QStringLiteral("Struct1"), {tiUInt8});
    user().clickStruct(0);
    user().clickDelete();
    user().clickNew();
    // The duplicate is made signed, so reaching it would show -1 instead of the 255 expected
    // below.
    user().pick(tiInt8);
    user().clickAdd();
    ASSERT_EQ(fForm->userStructs().size(), 2u);
    EXPECT_EQ(fForm->userStructs()[1].Key, "Struct1");

    setPanel(0, "struct1", "EOF");
    test::TTempFile file("\xFF\xFF");
    load(file.path());
    EXPECT_EQ(shownTexts().at(0), (Texts{"[ 255 ]", "[ 255 ]"}));
}

// Deleting a struct that panels use marks their Type fields as a failing
// limit is marked, saying so; a struct of that name again, or another
// type, takes the mark away.
TEST_F(StructWindow, ADeletedStructMarksThePanelsThatUseIt)
{
    // No file is loaded in this test, so the marks must follow the edits themselves and not a run.
    user().makeStruct(QStringLiteral("Pair"), {tiInt8, tiUInt32});
    user().makeStruct(QStringLiteral("Other"), {tiInt8});
    setPanel(0, "pair", "1");
    setPanel(1, "Other", "EOF");
    // Adds the third panel, which must exist before setPanel can reach index 2.
    fForm->panelStack()->Button3Click();
    setPanel(2, "Pair", "EOF");
    const auto& panels = fForm->panelStack()->stPanels();
    const auto marked = [&] {
        std::vector<bool> marks;
        for (const TInterpStruct* panel : panels) {
            marks.push_back(!panel->typeError().isEmpty());
            // The field's style and the stored error must change together; checking it here covers
            // each state the test passes through.
            EXPECT_EQ(panel->editData()->styleSheet().isEmpty(), panel->typeError().isEmpty());
        }
        return marks;
    };
    EXPECT_EQ(marked(), (std::vector<bool>{false, false, false}));

    user().clickStruct(0);
    user().clickDelete();
    // Panels 0 and 2 spell the name differently and are both marked, since the match ignores case;
    // the tooltips below quote each panel's own spelling.
    EXPECT_EQ(marked(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(panels[0]->editData()->toolTip(), "The struct \"pair\" no longer exists");
    EXPECT_EQ(panels[2]->editData()->toolTip(), "The struct \"Pair\" no longer exists");

    // Another type typed in the field: that mark goes.
    panels[2]->editData()->setText(QStringLiteral("uInt8"));
    EXPECT_EQ(marked(), (std::vector<bool>{true, false, false}));
    // Clearing the mark also brings back the field's usual hint.
    EXPECT_EQ(panels[2]->editData()->toolTip(), "Insert data type or data struct name");
    // A struct named so again: the panel reads it.
    user().clickNew();
    // New alone gives another name, so it is the renaming that brings the match back. Panel 2 has
    // moved on to uInt8 and is not affected.
    user().typeName(QStringLiteral("PAIR"));
    EXPECT_EQ(marked(), (std::vector<bool>{false, false, false}));
}

TEST_F(StructWindow, EditsShowOnlyAfterUpdateFormat)
{
    user().makeStruct(QStringLiteral("Pair"), {tiInt8, tiUInt32});
    setPanel(0, "Pair", "EOF");
    test::TTempFile file(std::string(500, '\x05'));
    load(file.path());
    // A copy, so later painting in the window cannot change it.
    const QImage before = fForm->ImageDisplay()->image();
    const std::uint64_t runs = fForm->runCount();

    // Every kind of edit, then a repaint of the sections the last run made.
    user().pick(tiDouble);
    user().clickAdd();
    user().clickEntry(0);
    user().pick(11);  // [Remove]
    user().typeName(QStringLiteral("Renamed"));
    user().clickNew();
    user().clickStruct(0);
    user().clickDelete();
    QApplication::processEvents();
    EXPECT_EQ(fForm->runCount(), runs);
    // Repaints from the sections of the last run, although their struct has since been changed,
    // renamed and deleted. They must therefore not depend on the live catalog.
    fForm->redrawDisplay();
    EXPECT_EQ(fForm->ImageDisplay()->image(), before);

    updateFormat();
    EXPECT_EQ(fForm->runCount(), runs + 1);
    EXPECT_NE(fForm->ImageDisplay()->image(), before);
    // The panel still says Pair, which no struct is called any more; the first line stands for the
    // many the EOF limit gives.
    EXPECT_EQ(shownTexts().at(0).front(), "unknown");
}

TEST_F(StructWindow, ClosingFreesStructsPanelsAndTheFile)
{
    // One struct with entries and one without, so that closing has both kinds to free.
    user().makeStruct(QStringLiteral("A"), {tiInt8, tiExtended});
    user().makeStruct(QStringLiteral("B"), {});
    QTest::mouseClick(fForm->panelStack()->Button3(), Qt::LeftButton);
    setPanel(2, "a", "EOF");
    test::TTempFile file(std::string(300, '\x11'));
    load(file.path());
    // The second panel's EOF limit uses up the file without stopping the run, so the third panel
    // still gets its section. An unreached number would have ended the run there.
    ASSERT_EQ(fForm->sections().size(), 3u);
    // Shows that the file is held now, without which the successful open at the end would prove
    // nothing.
    ASSERT_EQ(TFileSource::open(file.path()), nullptr);  // the window holds it

    // QPointer turns null when its object is destroyed, so the checks after the reset never touch
    // freed memory.
    const QPointer<TStructEditor> editor = fForm->Panel4();
    const QPointer<TInterpStruct> panel = fForm->panelStack()->stPanels()[2];
    fForm->close();
    // Closing a window need not destroy it; giving up the fixture's pointer does. Nothing after
    // this may use fForm or the user() helper.
    fForm.reset();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(panel.isNull());
    EXPECT_NE(TFileSource::open(file.path()), nullptr);
}

TEST_F(StructWindow, TheWindowForwardsSetCurrentUserSt)
{
    user().makeStruct(QStringLiteral("A"), {tiInt8});
    user().makeStruct(QStringLiteral("B"), {tiSingle});
    // B was made last and is the one selected, so choosing 0 has to change the editor's contents.
    fForm->setCurrentUserSt(0);
    TStructEditor* editor = fForm->Panel4();
    EXPECT_EQ(editor->selectedStruct(), 0);
    EXPECT_EQ(editor->EditStName()->text(), "A");
    EXPECT_EQ(test::TStructEditorDriver::itemsOf(editor->ListBoxStEntr()), std::vector<QString>{"INT8"});
    // -1 selects no struct: the name field is disabled and the entry list emptied, so nothing of A
    // stays behind.
    fForm->setCurrentUserSt(-1);
    EXPECT_FALSE(editor->EditStName()->isEnabled());
    EXPECT_EQ(editor->ListBoxStEntr()->count(), 0);
}

}  // namespace
}  // namespace tessary
