#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "view/FlowWidget.h"

int runAppTests(int argc, char **argv);
int runReadoutTests(int argc, char **argv);
int runCommandLineTests(int argc, char **argv);
int runTimeControlsTests(int argc, char **argv);
int runColoursAndFilesTests(int argc, char **argv);
int runNetcdfWindowTests(int argc, char **argv);
int runProjectedGridTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // The windows of these tests, and the programs they start, keep their
    // settings (the recent datasets) here, never in the user's own.
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsFolder.path()));
    QApplication application(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    application.setAttribute(Qt::AA_Use96Dpi, true);
    // The tests compare the texels the view uploads with their own.
    FlowWidget::setTexelCopiesKept(true);
    int failures = 0;
    failures += runAppTests(argc, argv);
    failures += runReadoutTests(argc, argv);
    failures += runCommandLineTests(argc, argv);
    failures += runTimeControlsTests(argc, argv);
    failures += runColoursAndFilesTests(argc, argv);
    failures += runNetcdfWindowTests(argc, argv);
    failures += runProjectedGridTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
