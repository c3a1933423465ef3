/*
 * Runs the render test suites one after another in a single process, going on after failures. The
 * software renderer is chosen before QApplication exists, since GL reads that setting when it
 * starts up; the numeric locale follows QApplication, which applies the system's locale on Unix.
 */
#include <QApplication>
#include <QtGlobal>

#include "common/NumericLocale.h"

int runFieldTexelsTests(int argc, char **argv);
int runFlowWidgetTexturesTests(int argc, char **argv);
int runFlowWidgetFrameTests(int argc, char **argv);
int runFramesAgainstFieldTests(int argc, char **argv);
int runFieldProbeTests(int argc, char **argv);
int runLegendTests(int argc, char **argv);
int runFramePictureTests(int argc, char **argv);
int runFrameCacheTests(int argc, char **argv);
int runColourMapFrameTests(int argc, char **argv);
int runMissingValuesTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // The pictures are checked against Mesa's software renderer.
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication application(argc, argv);
    useCNumericLocale();
    int failures = 0;
    failures += runFieldTexelsTests(argc, argv);
    failures += runFlowWidgetTexturesTests(argc, argv);
    failures += runFlowWidgetFrameTests(argc, argv);
    failures += runFramesAgainstFieldTests(argc, argv);
    failures += runFieldProbeTests(argc, argv);
    failures += runLegendTests(argc, argv);
    failures += runFramePictureTests(argc, argv);
    failures += runFrameCacheTests(argc, argv);
    failures += runColourMapFrameTests(argc, argv);
    failures += runMissingValuesTests(argc, argv);
    // The sum is not returned itself: Unix keeps eight bits of an exit status, so 256 failures
    // would pass as success.
    return failures == 0 ? 0 : 1;
}
