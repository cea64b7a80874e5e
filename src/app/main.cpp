// tessary: the viewer. An optional argument names a file to load at once.
#include <QApplication>
#include <QLineEdit>
#include <QStringList>

#include "app/main_window.h"
#include "app/window_texts.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tessary::window_texts::kTitle));
    tessary::TForm1 form;
    form.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        form.EditFile()->setText(arguments.at(1));
        form.Button1Click();
    }
    return application.exec();
}
