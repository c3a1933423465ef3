#pragma once

class QObject;

// Runs test's functions with QTest::qExec when the command line names none
// or names some of them; names of other test classes of the executable are
// left out, and a class none of whose functions are named does not run.
int execSelectedTests(QObject *test, int argc, char **argv);
