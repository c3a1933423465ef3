/*
 * Runs the eight test suites of this program one after another with the same arguments and adds up
 * their results, so a failing suite does not keep the later ones from running.
 */
#include <QCoreApplication>

int runDatasetTests(int argc, char **argv);
int runCfTimeTests(int argc, char **argv);
int runNetcdfReaderTests(int argc, char **argv);
int runProcessReaderTests(int argc, char **argv);
int runMeshResamplingTests(int argc, char **argv);
int runVelocityPairingTests(int argc, char **argv);
int runNetcdfConventionsTests(int argc, char **argv);
int runGridMappingTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int failures = 0;
    failures += runDatasetTests(argc, argv);
    failures += runCfTimeTests(argc, argv);
    failures += runNetcdfReaderTests(argc, argv);
    failures += runProcessReaderTests(argc, argv);
    failures += runMeshResamplingTests(argc, argv);
    failures += runVelocityPairingTests(argc, argv);
    failures += runNetcdfConventionsTests(argc, argv);
    failures += runGridMappingTests(argc, argv);
    // The sum is reduced to 0 or 1 because many systems keep just eight bits of an exit status,
    // where 256 would read as success.
    return failures == 0 ? 0 : 1;
}
