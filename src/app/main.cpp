// tessary: the viewer. An optional argument names a file to load at once.
#include <QApplication>
#include <QLineEdit>
#include <QStringList>

#include "app/app_window.h"
#include "app/window_texts.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tessary::window_texts::kTitle));
    tessary::TAppWindow window;
    window.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) window.loadData(arguments.at(1));
    return application.exec();
}
