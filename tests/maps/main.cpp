/*
 * Runs the map test suites one after another under a single QApplication, going on after failures.
 */
#include <QApplication>

int runGshhgTests(int argc, char **argv);
int runMapLinePlacementTests(int argc, char **argv);
int runCoastlineFramesTests(int argc, char **argv);
int runProcessMapLinesTests(int argc, char **argv);
int runSeamTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    int failures = 0;
    failures += runGshhgTests(argc, argv);
    failures += runMapLinePlacementTests(argc, argv);
    failures += runCoastlineFramesTests(argc, argv);
    failures += runProcessMapLinesTests(argc, argv);
    failures += runSeamTests(argc, argv);
    // The sum itself could mislead: on Unix an exit code of 256 reads as 0.
    return failures == 0 ? 0 : 1;
}
