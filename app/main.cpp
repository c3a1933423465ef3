#include <iostream>

#include <QApplication>

#include "app/KeyboardBanner.h"
#include "app/MainWindow.h"
#include "common/NumericLocale.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    useCNumericLocale();
    MainWindow *window = new MainWindow();
    window->show();
    writeKeyboardBanner(std::cout);
    const int exitCode = application.exec();
    delete window;
    return exitCode;
}
