/*
 * Checks that the struct editor's widgets and the catalog of user structs behind them stay in
 * step. Each test drives the editor through simulated clicks and keys, then compares what the
 * widgets show with the names and type indices held in the catalog. The catalog and the editor are
 * shared by the fixture's helpers and built afresh for each test, so a test starts with no
 * structs. Steps within a test build on one another: what is selected and what the type list shows
 * carry over from one action to the next, and later expectations count on it.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "editor/struct_editor_driver.h"
#include "run/struct_texts.h"

namespace tessary {
namespace {

using Items = std::vector<QString>;

// The combo box item after the eleven types.
constexpr int kRemove = 11;

// An editor on its own catalog, shown offscreen.
class StructEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        fEditor.show();
        // Simulated clicks aim at positions inside the widgets, so the window has to be up and
        // laid out first. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fEditor));
    }
    [[nodiscard]] Items structItems() const { return test::TStructEditorDriver::itemsOf(fEditor.ListBoxUserSt()); }
    [[nodiscard]] Items entryItems() const { return test::TStructEditorDriver::itemsOf(fEditor.ListBoxStEntr()); }
    [[nodiscard]] std::vector<std::string> keys() const
    {
        // Copied in catalog order, so an expected list checks the positions of the structs as well
        // as their names.
        std::vector<std::string> keys;
        for (const TDb& s : fStructs) keys.push_back(s.Key);
        return keys;
    }
    // The four controls that follow the selected struct.
    void expectEditing(bool enabled) const
    {
        EXPECT_EQ(fEditor.EditStName()->isEnabled(), enabled);
        EXPECT_EQ(fEditor.ListBoxStEntr()->isEnabled(), enabled);
        EXPECT_EQ(fEditor.ComboBoxSt()->isEnabled(), enabled);
        EXPECT_EQ(fEditor.ButtonStAdd()->isEnabled(), enabled);
    }
    // The struct list mirrors the catalog item by item.
    void expectMirrored() const
    {
        // The sizes must agree before the loop indexes both lists with one i. ASSERT leaves just
        // this helper, not the test that called it.
        ASSERT_EQ(structItems().size(), fStructs.size());
        for (std::size_t i = 0; i < fStructs.size(); ++i)
            EXPECT_EQ(structItems()[i].toStdString(), fStructs[i].Key) << i;
    }

    // The order of these three members matters: the editor is built on the catalog and the driver
    // keeps a pointer to the editor, so they are constructed in this order and destroyed in
    // reverse.
    TUserStructs fStructs;
    TStructEditor fEditor{fStructs};
    test::TStructEditorDriver fUser{&fEditor};
};

TEST_F(StructEditor, StartsDisabledWithItsDefaultTexts)
{
    expectEditing(false);
    EXPECT_EQ(fEditor.EditStName()->text(), "StructName");
    EXPECT_EQ(fEditor.ComboBoxSt()->currentText(), "Int8");
    EXPECT_EQ(fEditor.selectedStruct(), -1);
    EXPECT_TRUE(structItems().empty());
    EXPECT_TRUE(entryItems().empty());
    EXPECT_TRUE(fEditor.Button2()->isEnabled());
    EXPECT_TRUE(fEditor.Button5()->isEnabled());
    const char* const combo[] = {"Int8",   "uInt8",  "Int32",    "uInt32", "Int64",  "uInt64",
                                 "Single", "Double", "Extended", "Int16",  "uInt16", "[Remove]"};
    // The position of an item is also its type index, which lets tests pass a TTypeIndex to pick.
    // Int16 and uInt16 therefore come after Extended, at 9 and 10, and "[Remove]" sits at 11.
    ASSERT_EQ(fEditor.ComboBoxSt()->count(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fEditor.ComboBoxSt()->itemText(i), combo[i]);
}

TEST_F(StructEditor, NewCreatesStruct0ThenStruct1AndSelectsIt)
{
    fUser.clickNew();
    EXPECT_EQ(keys(), std::vector<std::string>{"Struct0"});
    EXPECT_EQ(fEditor.selectedStruct(), 0);
    expectEditing(true);
    EXPECT_EQ(fEditor.EditStName()->text(), "Struct0");
    EXPECT_TRUE(entryItems().empty());
    EXPECT_TRUE(fStructs[0].Value.empty());

    fUser.clickNew();
    EXPECT_EQ(keys(), (std::vector<std::string>{"Struct0", "Struct1"}));
    EXPECT_EQ(fEditor.selectedStruct(), 1);
    EXPECT_EQ(fEditor.EditStName()->text(), "Struct1");
    expectMirrored();
}

TEST_F(StructEditor, DeleteLeavesNoSelectionAndTheDeletedNameShowing)
{
    fUser.clickNew();
    // makeStruct clicks "New" itself, so this struct is first Struct1 and then typed over; it ends
    // up in row 1 behind Struct0.
    fUser.makeStruct(QStringLiteral("Pair"), {tiInt8, tiUInt32});
    // Picked but not added: the type list now shows a type that Pair does not contain, so finding
    // Double after the delete proves that the delete left the type list alone.
    fUser.pick(tiDouble);
    fUser.clickStruct(1);
    ASSERT_EQ(entryItems(), (Items{"INT8", "UINT32"}));

    fUser.clickDelete();
    EXPECT_EQ(keys(), std::vector<std::string>{"Struct0"});
    expectMirrored();
    EXPECT_EQ(fEditor.selectedStruct(), -1);
    EXPECT_TRUE(fEditor.ListBoxUserSt()->selectedItems().isEmpty());
    expectEditing(false);
    EXPECT_TRUE(entryItems().empty());
    EXPECT_EQ(fEditor.EditStName()->text(), "Pair");
    EXPECT_EQ(fEditor.ComboBoxSt()->currentText(), "Double");

    // A disabled name field takes no typing; "Delete" without a selection
    // does nothing at all.
    fUser.typeName(QStringLiteral("X"));
    fUser.clickDelete();
    EXPECT_EQ(keys(), std::vector<std::string>{"Struct0"});
    EXPECT_EQ(fEditor.EditStName()->text(), "Pair");
    expectMirrored();
}

TEST_F(StructEditor, DeleteBeforeAnyStructDoesNothing)
{
    fUser.clickDelete();
    EXPECT_TRUE(fStructs.empty());
    expectEditing(false);
    EXPECT_EQ(fEditor.EditStName()->text(), "StructName");
}

TEST_F(StructEditor, NewAfterADeleteDuplicatesAName)
{
    fUser.clickNew();
    fUser.clickNew();
    fUser.clickStruct(0);
    fUser.clickDelete();
    fUser.clickNew();
    // The proposed number matches how many structs there are at the click: none gives Struct0, one
    // gives Struct1. Deleting Struct0 leaves one struct, so Struct1 is proposed again although the
    // name is in use; names are no unique key here.
    EXPECT_EQ(keys(), (std::vector<std::string>{"Struct1", "Struct1"}));
    EXPECT_EQ(fEditor.selectedStruct(), 1);
    expectMirrored();
}

TEST_F(StructEditor, EveryKeystrokeRenamesTheSelectedStruct)
{
    fUser.clickNew();
    fUser.clickNew();
    fUser.clickStruct(0);
    QLineEdit* edit = fEditor.EditStName();
    // With the cursor at the end the two keys append, making Struct0a and then Struct0ab, and the
    // catalog is checked after each key.
    QTest::keyClick(edit, Qt::Key_End);
    const std::string typed[] = {"Struct0a", "Struct0ab"};
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(fStructs[0].Key, typed[0]);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(fStructs[0].Key, typed[1]);
    expectMirrored();

    // Any text goes: a primitive name, the other struct's name, nothing.
    for (const char* name : {"int8", "Struct1", "H\u00e9", ""}) {
        // The driver selects the old name and types one key at a time, so the struct passes
        // through every prefix, such as S, St and Str on the way to Struct1. The neighbour of the
        // same name must stay as it is: a rename goes by the selected row, not by the name.
        fUser.typeName(QString::fromUtf8(name));
        EXPECT_EQ(fStructs[0].Key, name);
        EXPECT_EQ(fStructs[1].Key, "Struct1");
        EXPECT_EQ(fEditor.selectedStruct(), 0) << name;
        expectMirrored();
    }
}

TEST_F(StructEditor, EntriesAreListedByTheirUpperCaseTypeNames)
{
    fUser.clickNew();
    const Items expected = {"INT8",   "UINT8",  "INT32",    "UINT32", "INT64", "UINT64",
                            "SINGLE", "DOUBLE", "EXTENDED", "INT16",  "UINT16"};
    // One number serves as the row picked, the type appended and the entry's position, which is
    // why Value[i] must equal i at the end.
    for (int type = 0; type < 11; ++type) {
        fUser.pick(type);
        fUser.clickAdd();
        EXPECT_EQ(fEditor.ComboBoxSt()->currentIndex(), type);
    }
    EXPECT_EQ(entryItems(), expected);
    ASSERT_EQ(fStructs[0].Value.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(fStructs[0].Value[i], i);
}

// F2 (or a double click) on an entry asks for its text: a name, a text, a
// bit field; a refused text is asked again with the reason, and a cancel
// keeps the entry as it was.
TEST_F(StructEditor, AnEntryIsEditedByItsTextAndARefusedOneIsAskedAgain)
{
    fUser.makeStruct(QStringLiteral("S"), {tiUInt32, tiUInt8, tiUInt8});
    std::vector<std::pair<std::string, std::string>> asked;  // current text, reason refused
    std::vector<std::optional<std::string>> answers = {"uInt32be length", "bits:3 flags"};
    // Stands in for the dialog: it logs each question and hands out the prepared answers in order.
    // Once they run out it cancels, so an unexpected extra question ends there and shows up in
    // asked.
    fEditor.askEntry = [&](const std::string& current, const std::string& refused) -> std::optional<std::string> {
        asked.emplace_back(current, refused);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    int changes = 0;
    fEditor.onChange = [&] { ++changes; };
    fUser.clickEntry(0);
    QTest::keyClick(fEditor.ListBoxStEntr(), Qt::Key_F2);
    fUser.clickEntry(1);
    QTest::keyClick(fEditor.ListBoxStEntr(), Qt::Key_F2);
    EXPECT_EQ(entryItems(), (Items{"UINT32BE length", "BITS:3 flags", "UINT8"}));
    // Value and shapes run in parallel by entry index. A bit field is stored as tiUInt64 with its
    // width of 3 and its name in the shape, while uInt32be keeps the plain tiUInt32 in Value.
    EXPECT_EQ(fStructs[0].Value, (std::vector<TTypeIndex>{tiUInt32, tiUInt64, tiUInt8}));
    EXPECT_EQ(fStructs[0].shapes[1], (TEntryShape{TEntryKind::Bits, 3, std::nullopt, "flags"}));
    // One notification for each accepted edit.
    EXPECT_EQ(changes, 2);

    // A name taken, then a text that is no entry, then a cancel.
    answers = {"uInt8 length", "uInt8 2nd", std::nullopt};
    asked.clear();
    fUser.clickEntry(2);
    QTest::keyClick(fEditor.ListBoxStEntr(), Qt::Key_F2);
    // The first question offers the entry's own text and no reason. "uInt8 length" is refused
    // because entry 0 already has that name, and it comes back as the text to correct; "uInt8 2nd"
    // is refused next, and the third question is cancelled.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], (std::pair<std::string, std::string>{"uInt8", ""}));
    EXPECT_EQ(asked[1].first, "uInt8 length");
    EXPECT_EQ(asked[1].second, struct_texts::kNameTaken);
    EXPECT_EQ(asked[2].second, struct_texts::kNotAnEntry);
    EXPECT_EQ(entryItems(), (Items{"UINT32BE length", "BITS:3 flags", "UINT8"}));
    // Still 2: neither a refused text nor a cancel counts as a change.
    EXPECT_EQ(changes, 2);

    // Back to plain numbers, the struct keeps no shapes.
    answers = {"uInt32", "uInt8"};
    fUser.clickEntry(0);
    QTest::keyClick(fEditor.ListBoxStEntr(), Qt::Key_F2);
    fUser.clickEntry(1);
    QTest::keyClick(fEditor.ListBoxStEntr(), Qt::Key_F2);
    // An empty shapes vector stands for a struct of plain entries. Both special entries have to be
    // made plain before it can be empty.
    EXPECT_TRUE(fStructs[0].shapes.empty());
    EXPECT_EQ(entryItems(), (Items{"UINT32", "UINT8", "UINT8"}));
}

TEST_F(StructEditor, AnEntrySelectedShowsItsTypeWithoutChangingIt)
{
    fUser.makeStruct(QStringLiteral("S"), {tiInt8, tiUInt32, tiExtended});
    ASSERT_EQ(entryItems(), (Items{"INT8", "UINT32", "EXTENDED"}));
    EXPECT_EQ(fEditor.selectedEntry(), -1);  // the refill after "+" selects nothing

    fUser.clickEntry(1);
    EXPECT_EQ(fEditor.ComboBoxSt()->currentText(), "uInt32");
    EXPECT_EQ(fEditor.selectedEntry(), 1);  // showing the type did not refill the list

    // Picking a type changes no entry, not even the type already shown; the
    // refill drops the entry's selection.
    fUser.pick(tiUInt32);
    EXPECT_EQ(fEditor.selectedEntry(), -1);
    fUser.clickEntry(1);
    fUser.pick(tiSingle);
    // A picked type waits in the type list for the next "+"; entry 1 stays tiUInt32 although it
    // was selected when Single was picked.
    EXPECT_EQ(fStructs[0].Value, (std::vector<TTypeIndex>{tiInt8, tiUInt32, tiExtended}));
    EXPECT_EQ(entryItems(), (Items{"INT8", "UINT32", "EXTENDED"}));
    EXPECT_EQ(fEditor.selectedEntry(), -1);
    EXPECT_EQ(fEditor.ComboBoxSt()->currentText(), "Single");
}

TEST_F(StructEditor, RemovePicksOutTheSelectedEntryOnly)
{
    fUser.makeStruct(QStringLiteral("S"), {tiInt8, tiUInt32, tiDouble, tiUInt32});
    const Items all = {"INT8", "UINT32", "DOUBLE", "UINT32"};

    // No entry selected: nothing goes.
    fUser.pick(kRemove);
    EXPECT_EQ(fStructs[0].Value.size(), 4u);
    EXPECT_EQ(entryItems(), all);
    EXPECT_EQ(fEditor.ComboBoxSt()->currentText(), "[Remove]");
    // "+" while "[Remove]" shows appends nothing.
    fUser.clickAdd();
    EXPECT_EQ(fStructs[0].Value.size(), 4u);
    EXPECT_EQ(entryItems(), all);

    // The selected entry goes, the later ones move up, the combo stays.
    fUser.clickEntry(2);
    // Selecting the entry moves the type list off "[Remove]", so the pick below is a new choice
    // and applies to entry 2.
    ASSERT_EQ(fEditor.ComboBoxSt()->currentText(), "Double");
    fUser.pick(kRemove);
    EXPECT_EQ(fStructs[0].Value, (std::vector<TTypeIndex>{tiInt8, tiUInt32, tiUInt32}));
    EXPECT_EQ(entryItems(), (Items{"INT8", "UINT32", "UINT32"}));
    EXPECT_EQ(fEditor.ComboBoxSt()->currentText(), "[Remove]");
    EXPECT_EQ(fEditor.selectedEntry(), -1);
    // The type list still shows "[Remove]", so this click appends nothing and the count stays at
    // 3.
    fUser.clickAdd();
    EXPECT_EQ(fStructs[0].Value.size(), 3u);

    // Down to no entries: the struct stays.
    for (int i = 0; i < 3; ++i) {
        // Row 0 every time, because the remaining entries move up. The click must be repeated as
        // well, since a removal drops the selection.
        fUser.clickEntry(0);
        fUser.pick(kRemove);
    }
    EXPECT_TRUE(fStructs[0].Value.empty());
    EXPECT_TRUE(entryItems().empty());
    EXPECT_EQ(keys(), std::vector<std::string>{"S"});
}

TEST_F(StructEditor, SelectingAStructChangesOnlyTheNameAndTheEntries)
{
    fUser.makeStruct(QStringLiteral("A"), {tiInt64});
    fUser.makeStruct(QStringLiteral("B"), {tiUInt8, tiSingle});
    // No entry is selected after the last "+", so this changes just the type list. Neither struct
    // holds Extended, so a struct selection that touched the type list would be noticed.
    fUser.pick(tiExtended);
    struct TStep {
        int row;
        const char* name;
        Items entries;
    };
    // B is selected at the start, so every step changes the selection. The last one ends on A,
    // which is the struct that the "+" after the loop must reach.
    const TStep steps[] = {{0, "A", {"INT64"}}, {1, "B", {"UINT8", "SINGLE"}}, {0, "A", {"INT64"}}};
    for (const TStep& step : steps) {
        fUser.clickStruct(step.row);
        EXPECT_EQ(fEditor.selectedStruct(), step.row);
        EXPECT_EQ(fEditor.EditStName()->text(), step.name);
        EXPECT_EQ(entryItems(), step.entries);
        EXPECT_EQ(fEditor.ComboBoxSt()->currentText(), "Extended");
        expectEditing(true);
    }
    // "+" appends the type the combo kept to the struct now selected.
    fUser.clickAdd();
    EXPECT_EQ(fStructs[0].Value, (std::vector<TTypeIndex>{tiInt64, tiExtended}));
    EXPECT_EQ(fStructs[1].Value, (std::vector<TTypeIndex>{tiUInt8, tiSingle}));
    EXPECT_EQ(keys(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(StructEditor, WhatTheProgramSelectsRaisesNoClickHandler)
{
    // The spies count the signals themselves. QListWidget emits itemSelectionChanged for
    // selections made by code too, so a count of 0 means the editor holds the signal back;
    // QComboBox emits activated just for a user's choice.
    QSignalSpy structClicks(fEditor.ListBoxUserSt(), &QListWidget::itemSelectionChanged);
    QSignalSpy entryClicks(fEditor.ListBoxStEntr(), &QListWidget::itemSelectionChanged);
    QSignalSpy comboClicks(fEditor.ComboBoxSt(), &QComboBox::activated);

    // "New" selects its struct, "+" refills the entries, Delete clears.
    fUser.clickNew();
    fUser.clickNew();
    fUser.clickAdd();
    fUser.clickDelete();
    // Struct1 was the selected struct and is gone, so Struct0 is left at index 0 with no selection
    // until this call.
    fEditor.setCurrentUserSt(0);
    EXPECT_EQ(fEditor.selectedStruct(), 0);
    EXPECT_EQ(structClicks.count(), 0);
    EXPECT_EQ(entryClicks.count(), 0);
    EXPECT_EQ(comboClicks.count(), 0);

    // A user's selection of an entry reports once; the type it shows, none.
    fUser.pick(tiUInt64);
    ASSERT_EQ(comboClicks.count(), 1);
    fUser.clickAdd();
    // Moves the type list away from uInt64, so that the click on the entry has to bring it back.
    // That change comes from the program, hence two activated signals for the two picks and no
    // third.
    fUser.pick(tiInt8);
    fUser.clickEntry(0);
    EXPECT_EQ(entryClicks.count(), 1);
    EXPECT_EQ(comboClicks.count(), 2);
    EXPECT_EQ(fEditor.ComboBoxSt()->currentIndex(), tiUInt64);
}

TEST_F(StructEditor, SetCurrentUserStShowsTheStructAndTheListFollows)
{
    fUser.makeStruct(QStringLiteral("A"), {tiInt8});
    fUser.makeStruct(QStringLiteral("B"), {tiDouble, tiDouble});
    struct TCase {
        std::int32_t idx;
        std::int32_t selected;
        bool editing;
        const char* name;
        Items entries;
    };
    // The order of the cases matters: an index without a struct clears the entries but leaves the
    // name field alone, so -1 and 2 still show the B of the case before them. With two structs, 2
    // is the first index past the end.
    const TCase cases[] = {
        {0, 0, true, "A", {"INT8"}}, {1, 1, true, "B", {"DOUBLE", "DOUBLE"}},
        {-1, -1, false, "B", {}},    {2, -1, false, "B", {}},  // no such struct: as none
        {0, 0, true, "A", {"INT8"}},
    };
    for (const TCase& c : cases) {
        fEditor.setCurrentUserSt(c.idx);
        EXPECT_EQ(fEditor.selectedStruct(), c.selected) << c.idx;
        expectEditing(c.editing);
        EXPECT_EQ(fEditor.EditStName()->text(), c.name) << c.idx;
        EXPECT_EQ(entryItems(), c.entries) << c.idx;
    }
    // Writing the name back changed no name.
    EXPECT_EQ(keys(), (std::vector<std::string>{"A", "B"}));
    expectMirrored();
}

}  // namespace
}  // namespace tessary
