#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "app/command_line_texts.h"
#include "version.h"

namespace tessary {

namespace {

using namespace command_line_texts;

// QApplication's own options that take a value; with these, a user's
// "-platform offscreen" or "-style fusion" still works. QApplication removes
// them from argv itself.
constexpr const char* kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",
};
constexpr const char* kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// helpText() starts with the executable's path as QCoreApplication knows it
// (or a placeholder without one); the usage names the program as installed.
QString helpText(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    const qsizetype endOfFirstLine = text.indexOf(QLatin1Char('\n'));
    text.replace(0, endOfFirstLine, QString::fromLatin1(kUsageLine));
    return text;
}

void put(QString* sink, const QString& text)
{
    if (sink) *sink += text;
}

}  // namespace

TCommandLine parseCommandLine(const QStringList& arguments, QString* out, QString* err)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words ("-platform"); ours read alike with
    // one dash or two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // Our own, not addHelpOption(): that one adds --help-all, whose list of
    // Qt's options only QCoreApplication::process() can print.
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QString::fromLatin1(kHelpOption));
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                           QString::fromLatin1(kVersionOption));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    const QCommandLineOption formatOption(QStringList{QStringLiteral("format")}, QString::fromLatin1(kFormatOption),
                                          QStringLiteral("FORMAT"));
    parser.addOption(formatOption);
    parser.addPositionalArgument(QStringLiteral("FILE"), QString::fromLatin1(kFileArgument), QStringLiteral("[FILE]"));
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    TCommandLine commandLine;
    QString error;
    if (!parser.parse(arguments)) {
        error = parser.errorText();
    } else if (parser.isSet(helpOption)) {
        put(out, helpText(parser));
        commandLine.exitNow = true;
        return commandLine;
    } else if (parser.isSet(versionOption)) {
        put(out, QString::fromLatin1(kProgramName) + QLatin1Char(' ') +
                     QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size())) + QLatin1Char('\n'));
        commandLine.exitNow = true;
        return commandLine;
    } else if (parser.positionalArguments().size() > 1) {
        error = QString::fromLatin1(kTooManyFiles) + parser.positionalArguments().at(1);
    }
    if (!error.isEmpty()) {
        put(err,
            QString::fromLatin1(kProgramName) + QStringLiteral(": ") + error + QLatin1Char('\n') + helpText(parser));
        commandLine.exitNow = true;
        commandLine.exitCode = kBadCommandLine;
        return commandLine;
    }

    commandLine.formatPath = parser.value(formatOption);
    if (!parser.positionalArguments().isEmpty()) commandLine.dataPath = parser.positionalArguments().constFirst();
    return commandLine;
}

}  // namespace tessary
