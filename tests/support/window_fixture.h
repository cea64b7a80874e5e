#pragma once
// The main window at its design size, shown offscreen, its messages
// collected instead of shown.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"

namespace tessary::test {

class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fForm = std::make_unique<TForm1>();
        fForm->ShowMessage = [this](const QString& text) { fMessages.push_back(text); };
        fForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    }
    // Types the path and presses "Load".
    void load(const std::string& path)
    {
        fForm->EditFile()->setText(QString::fromStdString(path));
        QTest::mouseClick(fForm->Button1(), Qt::LeftButton);
    }

    std::unique_ptr<TForm1> fForm;
    std::vector<QString> fMessages;
};

}  // namespace tessary::test
