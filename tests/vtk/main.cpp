/*
 * Runs both test suites, even when the first reports failures, and exits 0 only if their results
 * sum to zero.
 */
#include <QCoreApplication>

int runVtkReaderTests(int argc, char **argv);
int runOpenFoamCaseTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int failures = 0;
    failures += runVtkReaderTests(argc, argv);
    failures += runOpenFoamCaseTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
