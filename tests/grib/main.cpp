/*
 * Runs two GRIB test suites in turn, whatever the first returns.
 */
#include <QCoreApplication>

int runGribReaderTests(int argc, char **argv);
int runGribGridsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int failures = 0;
    failures += runGribReaderTests(argc, argv);
    failures += runGribGridsTests(argc, argv);
    // Returned raw, a sum of 256 would read as success on Unix.
    return failures == 0 ? 0 : 1;
}
