// The window's side of keeping a format: saving it over its file without
// losing what the user wrote there, asking before an unsaved format goes,
// and the title that says which format is shown and whether it is saved.
#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/app_window.h"
#include "app/format_texts.h"
#include "app/main_window.h"
#include "app/window_texts.h"
#include "editor/panel_stack.h"
#include "run/format_file.h"
#include "run/format_save.h"
#include "view/qt_text.h"

namespace tessary {

namespace {

// Reads the bytes as UTF-8, whatever the parameter's name says, so texts with characters beyond
// ASCII come out whole.
QString text(const char* latin) { return QString::fromUtf8(latin); }

// Shows a box with one button for each answer, in the order given, and returns the answer clicked.
// The list must not be empty: its first entry becomes the default button, the one Enter presses.
TFormatAnswer askBox(QWidget* parent, const QString& title, const QString& question,
                     std::initializer_list<std::pair<TFormatAnswer, QString>> answers)
{
    QMessageBox box(QMessageBox::Warning, title, question, QMessageBox::NoButton, parent);
    std::vector<std::pair<QAbstractButton*, TFormatAnswer>> buttons;
    for (const auto& [answer, caption] : answers) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (answer == TFormatAnswer::Discard) role = QMessageBox::DestructiveRole;
        else if (answer == TFormatAnswer::Cancel) role = QMessageBox::RejectRole;
        else if (answer == TFormatAnswer::SaveAs) role = QMessageBox::ActionRole;
        QPushButton* button = box.addButton(caption, role);
        buttons.emplace_back(button, answer);
        // Escape, or closing the box, then counts as Cancel.
        if (answer == TFormatAnswer::Cancel) box.setEscapeButton(button);
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    // Reached when no listed button was clicked; Cancel is the answer on which the callers change
    // nothing.
    return TFormatAnswer::Cancel;
}

}  // namespace

// The format held at this call becomes the one formatModified compares with, so any change made
// earlier would count as saved. The two questions are set as replaceable functions, both with Save
// first and so as the default.
void TAppWindow::watchFormatEdits()
{
    // Edits of the format come as the viewer's changes (see viewChanged).
    fSavedFormat = fForm->document().format();
    askSaveLoss = [this](const QString& question) {
        return askBox(this, text(format_texts::kLossTitle), question,
                      {{TFormatAnswer::Save, QMessageBox::tr("Save")},
                       {TFormatAnswer::SaveAs, text(format_texts::kSaveAs)},
                       {TFormatAnswer::Cancel, QMessageBox::tr("Cancel")}});
    };
    askUnsaved = [this](const QString& question) {
        return askBox(this, text(format_texts::kUnsavedTitle), question,
                      {{TFormatAnswer::Save, QMessageBox::tr("Save")},
                       {TFormatAnswer::Discard, QMessageBox::tr("Discard")},
                       {TFormatAnswer::Cancel, QMessageBox::tr("Cancel")}});
    };
}

bool TAppWindow::formatModified() const
{
    const TFormat& format = fForm->document().format();
    // The panels as typed: a text not yet run would be saved all the same.
    return format.displayFormat != fSavedFormat.displayFormat || format.byteOrder != fSavedFormat.byteOrder ||
           format.userStructs != fSavedFormat.userStructs || format.panels != fSavedFormat.panels ||
           format.blocks != fSavedFormat.blocks;
}

bool TAppWindow::confirmFormatReplace()
{
    if (!formatModified()) return true;
    const QString what = fFormatPath.isEmpty() ? text(format_texts::kUnsaved)
                                               : text(format_texts::kUnsavedIn).arg(QFileInfo(fFormatPath).fileName());
    switch (askUnsaved(what + QLatin1Char('\n') + text(format_texts::kUnsavedQuestion))) {
    case TFormatAnswer::Save: return saveFormat();
    case TFormatAnswer::Discard: return true;
    default: return false;
    }
}

void TAppWindow::closeEvent(QCloseEvent* event)
{
    if (closeDuringExport(event)) return;
    if (!confirmFormatReplace()) {
        event->ignore();
        return;
    }
    saveSettings();
    QMainWindow::closeEvent(event);
}

QString TAppWindow::lossText(const QString& path, const TFormatSavePlan& plan) const
{
    QString lost = text(format_texts::kLossIntro).arg(QFileInfo(path).fileName());
    // A file that could not be read as a format gets its error told in place of a list of
    // comments; the lost layout is added in either case.
    if (!plan.oldError.empty()) {
        lost += QLatin1Char('\n') + text(format_texts::kLossNotAFormat).arg(toQString(plan.oldError));
    } else if (!plan.lostComments.empty()) {
        const int count = static_cast<int>(plan.lostComments.size());
        QStringList listed;
        // Lists comments up to the limit and counts the rest: three more than the limit give one
        // last line that says 3.
        for (int i = 0; i < count && i < format_texts::kListedComments; ++i)
            listed << QStringLiteral("  ") + toQString(plan.lostComments[static_cast<std::size_t>(i)]);
        if (count > format_texts::kListedComments)
            listed << QStringLiteral("  ") +
                          text(format_texts::kLossMoreComments).arg(count - format_texts::kListedComments);
        // The count told is that of all lost comments, not just those listed; a single one has its
        // own wording without a number.
        lost += QLatin1Char('\n') +
                (count == 1 ? text(format_texts::kLossComment).arg(listed.front())
                            : text(format_texts::kLossComments).arg(count).arg(listed.join(QLatin1Char('\n'))));
    }
    if (plan.layoutLost) lost += QLatin1Char('\n') + text(format_texts::kLossLayout);
    return lost + QStringLiteral("\n\n") + text(format_texts::kLossQuestion);
}

bool TAppWindow::saveFormatTo(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const TFormat format = fForm->currentFormat();
    const auto refuse = [this](const std::string& why) {
        showMessage(QStringLiteral("The format cannot be saved:\n") + toQString(why));
        return false;
    };
    // What the file holds now is kept where the format allows; a file that
    // is there but cannot be read is not written over blind.
    std::string old;
    const std::optional<TFormatFileError> unread = readFormatFileText(file, old);
    if (unread && QFileInfo::exists(path)) return refuse(unread->text());
    // The panels' places in the file they came from, while the file still
    // holds what was opened or saved last: their tables are edited where
    // they stand, with the comments round them.
    // The stack's places are those of the format's own panels only while it shows them.
    const TPanelOrigins origins =
        fForm->openBlocks().empty() ? fForm->panelStack()->panelOrigins() : TPanelOrigins(format.panels.size());
    bool ownFile = false;
    if (!unread && path == fFormatPath) {
        const TFormatFileRead held = parseFormatText(old, file);
        ownFile = held.ok() && *held.format == fSavedFormat;
    }
    std::string why;
    const std::optional<TFormatSavePlan> plan = planFormatSave(
        unread ? std::nullopt : std::optional<std::string_view>(old), format, file, &why, ownFile ? &origins : nullptr);
    if (!plan) return refuse(TFormatFileError{file, 0, 0, why}.text());
    if (plan->losesText()) {
        switch (askSaveLoss(lossText(path, *plan))) {
        case TFormatAnswer::Save: break;
        case TFormatAnswer::SaveAs: return saveFormatAs();
        default: return false;
        }
    }
    if (!plan->unchanged) {
        if (const auto error = saveFormatFileText(plan->text, file)) return refuse(error->text());
    }
    fFormatPath = path;
    fSavedFormat = format;
    fForm->panelStack()->markSaved();
    updateTitle();
    return true;
}

void TAppWindow::scheduleTitle()
{
    // Ten edits in one burst queue one timer: the first sets the flag and the other nine return
    // here. The title is made once control is back in the event loop.
    if (fTitlePending) return;
    fTitlePending = true;
    QTimer::singleShot(0, this, [this] { updateTitle(); });
}

void TAppWindow::updateTitle()
{
    // Cleared on direct calls too, as from saveFormatTo; a timer still queued then only works out
    // the title again.
    fTitlePending = false;
    QStringList parts;
    const TDocument& document = fForm->document();
    if (document.fileStream()) parts << QFileInfo(toQString(document.path())).fileName();
    const QString mark = formatModified() ? text(format_texts::kModifiedMark) : QString();
    // A format without a file is named only once it is modified; the untouched default one leaves
    // just the data file, if one is open, and the program's title.
    if (!fFormatPath.isEmpty()) parts << QFileInfo(fFormatPath).fileName() + mark;
    else if (!mark.isEmpty()) parts << text(format_texts::kUntitled) + mark;
    parts << QString::fromLatin1(window_texts::kTitle);
    setWindowTitle(parts.join(text(format_texts::kTitleSeparator)));
}

}  // namespace tessary
