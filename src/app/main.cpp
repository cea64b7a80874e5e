// tessary: the viewer. tessary [--format FORMAT] [FILE]; FILE is loaded at once.
#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "app/app_window.h"
#include "app/command_line.h"
#include "app/paint_threads.h"
#include "app/window_texts.h"
#include "version.h"

int main(int argc, char** argv)
{
    // The command line is read before QApplication exists: --help and
    // --version answer without a display.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    QString out, err;
    const tessary::TCommandLine commandLine = tessary::parseCommandLine(rawArguments, &out, &err);
    if (commandLine.exitNow) {
        std::fputs(out.toLocal8Bit().constData(), stdout);
        std::fputs(err.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }

    QApplication application(argc, argv);
    tessary::limitPaintThreads();
    QApplication::setApplicationName(QString::fromLatin1(tessary::window_texts::kTitle));
    QApplication::setApplicationVersion(
        QString::fromUtf8(tessary::kVersion.data(), static_cast<qsizetype>(tessary::kVersion.size())));
    QApplication::setOrganizationName(QString::fromLatin1(tessary::window_texts::kTitle));
    tessary::TAppWindow window;
    // What the last session left, before the command line's files.
    window.restoreSettings();
    window.show();
    window.start(commandLine.formatPath, commandLine.dataPath);
    return application.exec();
}
