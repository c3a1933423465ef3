#include <QApplication>

#include "view/FlowWidget.h"

int runAppTests(int argc, char **argv);
int runReadoutTests(int argc, char **argv);
int runCommandLineTests(int argc, char **argv);
int runTimeControlsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    // The tests compare the texels the view uploads with their own.
    FlowWidget::setTexelCopiesKept(true);
    int failures = 0;
    failures += runAppTests(argc, argv);
    failures += runReadoutTests(argc, argv);
    failures += runCommandLineTests(argc, argv);
    failures += runTimeControlsTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
