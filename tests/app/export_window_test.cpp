// File > Export Values around the export itself: a question before a text
// too large for where it goes, and a quit while it runs.
#include <QAction>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/app_window.h"
#include "app/main_window.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

class ExportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDir = fs::temp_directory_path() / ("tessary-export-" + std::to_string(::getpid()));
        fs::remove_all(fDir);
        fs::create_directories(fDir);
        fDestination = (fDir / "values.csv").string();
        // A terabyte of bytes that cost nothing: its text would fill any disk.
        ASSERT_EQ(::ftruncate(fData.fd(), static_cast<off_t>(std::uint64_t{1} << 40)), 0);
        fWindow.loadData(QString::fromStdString(fData.path()));
        fWindow.askExport = [this] { return std::optional(TExportRequest{QString::fromStdString(fDestination)}); };
    }
    void TearDown() override { fs::remove_all(fDir); }
    [[nodiscard]] std::size_t filesLeft() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(fDir), fs::directory_iterator()));
    }

    test::TTempFile fData;
    TAppWindow fWindow;
    fs::path fDir;
    std::string fDestination;
};

TEST_F(ExportWindow, ATextLargerThanTheSpaceLeftIsAskedForFirst)
{
    std::vector<QString> asked;
    fWindow.askLargeExport = [&](const QString& text) {
        asked.push_back(text);
        return false;
    };
    fWindow.actionExportValues()->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The export will write about "))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("TiB of text"))) << asked[0].toStdString();
    // No: nothing written.
    EXPECT_EQ(filesLeft(), 0u);
    EXPECT_FALSE(fWindow.exporting());

    EXPECT_TRUE(exportNeedsConfirming(101, 100));
    EXPECT_FALSE(exportNeedsConfirming(100, 100));
    EXPECT_TRUE(exportNeedsConfirming(std::uint64_t{5} << 30, std::uint64_t{1} << 50));
    // A thousand uInt8 rows of a 1 KiB file: "1,uInt8,999,999,,255\r\n" is 22 characters.
    EXPECT_GE(exportSizeEstimate(1000, 1000, 1024), 18'000u);
    EXPECT_LE(exportSizeEstimate(1000, 1000, 1024), 30'000u);
}

// A panel of an unknown type writes no values, however many bytes it reads:
// no question for it.
TEST_F(ExportWindow, PanelsOfNoValuesAreNotCountedAsText)
{
    fWindow.form()->applyFormat(TFormat{dfBase10, TByteOrder::Little, {}, {{"uInt32", "1"}, {"Nothing", "EOF"}}});
    int asked = 0;
    fWindow.askLargeExport = [&](const QString&) {
        ++asked;
        return false;
    };
    fWindow.actionExportValues()->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(filesLeft(), 1u);
    EXPECT_TRUE(fs::exists(fDestination));
}

TEST_F(ExportWindow, QuittingDuringAnExportAsksAndCancelsIt)
{
    fWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
    fWindow.askLargeExport = [](const QString&) { return true; };
    int asked = 0;
    bool answer = false;
    fWindow.askCancelExport = [&](const QString& text) {
        EXPECT_EQ(text, QStringLiteral("An export is running. Cancel it and quit?"));
        ++asked;
        return answer;
    };
    // Twice during the export: first no (it goes on), then yes.
    QTimer::singleShot(100, &fWindow, [&] {
        EXPECT_TRUE(fWindow.exporting());
        fWindow.close();
        EXPECT_TRUE(fWindow.isVisible());
        answer = true;
        QTimer::singleShot(100, &fWindow, [&] { fWindow.close(); });
    });
    fWindow.actionExportValues()->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fWindow.exporting());
    // Cancelled: no file, not even a temporary one; the window closed after it.
    EXPECT_EQ(filesLeft(), 0u);
    EXPECT_FALSE(fWindow.isVisible());
}

}  // namespace
}  // namespace tessary
