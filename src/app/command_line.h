#pragma once
// tessary's command line: tessary [--format FORMAT] [FILE], --help, --version.
// Parsed before QApplication exists, so that --help and --version answer
// without a display.

#include <QString>
#include <QStringList>

namespace tessary {

struct TCommandLine {
    QString formatPath;    // --format: a format file to open before FILE
    QString dataPath;      // FILE: the file to load; empty when none was given
    bool exitNow = false;  // --help, --version or a bad command line: no window
    int exitCode = 0;      // the program's status when exitNow
};

// arguments: the program's argv, program name first, Qt's own options (such
// as -platform NAME) included: they are accepted and left to QApplication.
// The texts to print go to out (stdout) and err (stderr); either may be null.
[[nodiscard]] TCommandLine parseCommandLine(const QStringList& arguments, QString* out, QString* err);

}  // namespace tessary
