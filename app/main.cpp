/*
 * Parses the command line, then prints probe values without a window, writes pictures in a batch
 * run, or runs the interactive event loop. Whichever path is taken supplies the exit status.
 */
#include <iostream>

#include <QApplication>

#include "app/CommandLine.h"
#include "app/KeyboardBanner.h"
#include "app/MainWindow.h"
#include "app/ProbeRun.h"
#include "app/StartupRun.h"
#include "common/NumericLocale.h"
#include "reader/ProcessReader.h"

int main(int argc, char *argv[])
{
    CommandLine commandLine;
    if (!commandLine.parse(argc, argv))
        return commandLine.exitStatus();
    if (!commandLine.options().probes.isEmpty() && !commandLine.options().batch()) {
        // Reading values needs no window, hence no display.
        QCoreApplication console(argc, argv);
        // Follows the application object, whose constructor on Unix adopts the environment's
        // locale.
        useCNumericLocale();
        return ProbeRun(commandLine.options()).run();
    }
    QApplication application(argc, argv);
    useCNumericLocale();
    ProcessReader::keepSpareReaders();
    MainWindow *window = new MainWindow();
    window->show();
    StartupRun startup(*window, commandLine.options());
    int exitCode = 0;
    if (commandLine.options().batch()) {
        exitCode = startup.runBatch();
    } else {
        startup.startInteractive();
        writeKeyboardBanner(std::cout);
        exitCode = application.exec();
    }
    // Widgets must be destroyed while the QApplication still exists.
    delete window;
    return exitCode;
}
