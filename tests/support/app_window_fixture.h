#pragma once
// The program's window shown offscreen, with its messages, file dialogs and
// questions about the format answered by the test instead of a person.

#include <QTest>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_window.h"
#include "app/main_window.h"
#include "support/temp_file.h"

namespace tessary::test {

class TAppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fWindow = std::make_unique<TAppWindow>();
        fWindow->form()->ShowMessage = [this](const QString& text) { fMessages.push_back(text); };
        fWindow->chooseFile = [this](const QString&, const QString&, bool) {
            ++fChosen;
            return fChoice;
        };
        fWindow->askSaveLoss = [this](const QString& text) {
            fLossQuestions.push_back(text);
            return fLossAnswer;
        };
        fWindow->askUnsaved = [this](const QString& text) {
            fUnsavedQuestions.push_back(text);
            return fUnsavedAnswer;
        };
        fWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
    }
    void TearDown() override
    {
        // Nothing is asked of a window that goes with the test.
        fWindow->askUnsaved = [](const QString&) { return TFormatAnswer::Discard; };
        for (const std::string& path : fCreated) ::unlink(path.c_str());
    }

    [[nodiscard]] TForm1* form() const { return fWindow->form(); }
    void load(const std::string& path) { fWindow->loadData(QString::fromStdString(path)); }

    // A file of text in /tmp, removed after the test; suffix ".toml".
    std::string writeText(const std::string& text)
    {
        fCreated.push_back(test::writeTomlFile(text));
        return fCreated.back();
    }
    static std::string readText(const std::string& path)
    {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<TAppWindow> fWindow;
    std::vector<QString> fMessages;
    QString fChoice;  // what the file dialog answers; empty: cancelled
    int fChosen = 0;
    std::vector<QString> fLossQuestions;
    std::vector<QString> fUnsavedQuestions;
    TFormatAnswer fLossAnswer = TFormatAnswer::Cancel;
    TFormatAnswer fUnsavedAnswer = TFormatAnswer::Cancel;
    std::vector<std::string> fCreated;
};

}  // namespace tessary::test
