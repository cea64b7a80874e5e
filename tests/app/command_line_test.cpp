// tessary's command line, parsed before any window exists.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "version.h"

namespace tessary {
namespace {

const QString kUsageLine = QStringLiteral("Usage: tessary [options] [FILE]");
const QString kDescription =
    QStringLiteral("Reads a binary file as typed data: a format of panels, each a type and a limit.");

// What goes to a stream: nothing, exactly a text, or the usage (after an
// error line for stderr).
enum class TExpect { Nothing, Usage, ErrorAndUsage, Version };

struct TCommandLineCase {
    QStringList arguments;  // after the program name
    QString formatPath;
    QString dataPath;
    bool exitNow;
    int exitCode;
    TExpect out;
    TExpect err;
    QString errorMentions = {};  // a text the error line holds
};

const TCommandLineCase kCases[] = {
    {{}, "", "", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"data.bin"}, "", "data.bin", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"--format", "f.toml"}, "f.toml", "", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"--format=f.toml"}, "f.toml", "", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"--format", "f.toml", "data.bin"}, "f.toml", "data.bin", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"data.bin", "--format", "f.toml"}, "f.toml", "data.bin", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"-format", "f.toml", "data.bin"}, "f.toml", "data.bin", false, 0, TExpect::Nothing, TExpect::Nothing},
    // "--" ends the options: a file may look like one.
    {{"--", "--help"}, "", "--help", false, 0, TExpect::Nothing, TExpect::Nothing},
    // QApplication's own options are left to it.
    {{"-platform", "offscreen", "data.bin"}, "", "data.bin", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"-style", "fusion", "-reverse"}, "", "", false, 0, TExpect::Nothing, TExpect::Nothing},
    {{"--help"}, "", "", true, 0, TExpect::Usage, TExpect::Nothing},
    {{"-h"}, "", "", true, 0, TExpect::Usage, TExpect::Nothing},
    {{"data.bin", "--help", "--bogus"}, "", "", true, 2, TExpect::Nothing, TExpect::ErrorAndUsage, "bogus"},
    {{"--format", "f.toml", "--help"}, "", "", true, 0, TExpect::Usage, TExpect::Nothing},
    {{"--version"}, "", "", true, 0, TExpect::Version, TExpect::Nothing},
    {{"-v", "data.bin"}, "", "", true, 0, TExpect::Version, TExpect::Nothing},
    {{"--bogus"}, "", "", true, 2, TExpect::Nothing, TExpect::ErrorAndUsage, "bogus"},
    {{"-x", "data.bin"}, "", "", true, 2, TExpect::Nothing, TExpect::ErrorAndUsage, "'x'"},
    {{"--format"}, "", "", true, 2, TExpect::Nothing, TExpect::ErrorAndUsage, "format"},
    {{"a.bin", "b.bin"}, "", "", true, 2, TExpect::Nothing, TExpect::ErrorAndUsage, "b.bin"},
    {{"--help=yes"}, "", "", true, 2, TExpect::Nothing, TExpect::ErrorAndUsage, "help"},
    // Qt's list of its own options needs QCoreApplication; not offered.
    {{"--help-all"}, "", "", true, 2, TExpect::Nothing, TExpect::ErrorAndUsage, "help-all"},
};

void expectStream(const QString& text, TExpect expect, const QString& errorMentions, const char* stream)
{
    SCOPED_TRACE(stream);
    switch (expect) {
    case TExpect::Nothing: EXPECT_EQ(text, QString()); break;
    case TExpect::Version:
        EXPECT_EQ(text, QStringLiteral("tessary ") + QString::fromLatin1(kVersion.data(), kVersion.size()) +
                            QLatin1Char('\n'));
        break;
    case TExpect::Usage:
        EXPECT_TRUE(text.startsWith(kUsageLine + QLatin1Char('\n') + kDescription + QLatin1Char('\n')))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("--format <FORMAT>"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("--version"))) << text.toStdString();
        // Qt's own options are accepted, not advertised.
        EXPECT_FALSE(text.contains(QStringLiteral("platform"))) << text.toStdString();
        break;
    case TExpect::ErrorAndUsage: {
        // "tessary: " and one line on what is wrong, then the usage.
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        ASSERT_GT(lineEnd, 0) << text.toStdString();
        const QString reason = text.left(lineEnd);
        EXPECT_TRUE(reason.startsWith(QStringLiteral("tessary: "))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(errorMentions)) << reason.toStdString();
        EXPECT_TRUE(text.mid(lineEnd + 1).startsWith(kUsageLine + QLatin1Char('\n'))) << text.toStdString();
        break;
    }
    }
}

TEST(CommandLine, Cases)
{
    for (const TCommandLineCase& c : kCases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QString out, err;
        // The usage names the program, not the path it was started by.
        const TCommandLine commandLine =
            parseCommandLine(QStringList{QStringLiteral("/opt/somewhere/bin/tessary")} + c.arguments, &out, &err);
        EXPECT_EQ(commandLine.exitNow, c.exitNow);
        EXPECT_EQ(commandLine.exitCode, c.exitCode);
        if (!c.exitNow) {
            EXPECT_EQ(commandLine.formatPath, c.formatPath);
            EXPECT_EQ(commandLine.dataPath, c.dataPath);
        }
        expectStream(out, c.out, c.errorMentions, "stdout");
        expectStream(err, c.err, c.errorMentions, "stderr");
    }
}

// Callers that print nothing may pass no sinks.
TEST(CommandLine, NoSinks)
{
    const TCommandLine help = parseCommandLine({QStringLiteral("tessary"), QStringLiteral("--help")}, nullptr, nullptr);
    EXPECT_TRUE(help.exitNow);
    EXPECT_EQ(help.exitCode, 0);
    const TCommandLine bad = parseCommandLine({QStringLiteral("tessary"), QStringLiteral("--bogus")}, nullptr, nullptr);
    EXPECT_TRUE(bad.exitNow);
    EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
}  // namespace tessary
