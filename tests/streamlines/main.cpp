/*
 * Runs the streamline suites one after another in a single process, so failures in one do not stop
 * the later ones.
 */
#include <QApplication>
#include <QtGlobal>

#include "common/NumericLocale.h"

int runStreamlineTests(int argc, char **argv);
int runFlowWidgetStreamlinesTests(int argc, char **argv);
int runPlacementReferenceTests(int argc, char **argv);
int runFieldLinesTests(int argc, char **argv);
int runPlacementCoverageTests(int argc, char **argv);
int runMissingDataStreamlinesTests(int argc, char **argv);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication application(argc, argv);
    // Comes after the QApplication constructor, which on Unix applies the environment's locale and
    // would override an earlier setting.
    useCNumericLocale();
    int failures = 0;
    failures += runStreamlineTests(argc, argv);
    failures += runFlowWidgetStreamlinesTests(argc, argv);
    failures += runPlacementReferenceTests(argc, argv);
    failures += runFieldLinesTests(argc, argv);
    failures += runPlacementCoverageTests(argc, argv);
    failures += runMissingDataStreamlinesTests(argc, argv);
    // A raw count could be cut to eight bits, making 256 failures look like 0.
    return failures == 0 ? 0 : 1;
}
