/*
 * Passes a test object to QTest::qExec when the command line names one of its functions or names
 * none, which lets several test objects share one command line. Names the object lacks are dropped
 * first, because qExec treats an unknown function as an error.
 */
#include "SelectedTests.h"

#include <QMetaObject>
#include <QtTest>

#include <vector>

namespace {

bool hasTestFunction(const QMetaObject *meta, const QByteArray &name)
{
    // methodOffset() skips the methods inherited from QObject, so deleteLater is no match.
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        if (meta->method(m).name() == name)
            return true;
    }
    return false;
}

} // namespace

int execSelectedTests(QObject *test, int argc, char **argv)
{
    // qExec takes the first entry for the program name and skips it.
    std::vector<char *> kept{argv[0]};
    int named = 0;
    int mine = 0;
    for (int k = 1; k < argc; ++k) {
        const QByteArray argument(argv[k]);
        const bool option = argument.startsWith('-');
        // Options that take a value: -o file, -maxwarnings n, -eventdelay n, ...
        const bool value = k > 1 && QByteArray(argv[k - 1]).startsWith('-') && !QByteArray(argv[k - 1]).contains('=')
                           && (QByteArray(argv[k - 1]) == "-o" || QByteArray(argv[k - 1]) == "-maxwarnings"
                               || QByteArray(argv[k - 1]) == "-eventdelay" || QByteArray(argv[k - 1]) == "-keydelay"
                               || QByteArray(argv[k - 1]) == "-mousedelay");
        if (option || value) {
            kept.push_back(argv[k]);
            continue;
        }
        ++named;
        // A data row may follow the name: function:row.
        const int colon = argument.indexOf(':');
        const QByteArray function = colon < 0 ? argument : argument.left(colon);
        if (hasTestFunction(test->metaObject(), function)) {
            kept.push_back(argv[k]);
            ++mine;
        }
    }
    // Without this return the list would hold no name, and qExec would then run the whole object.
    if (named > 0 && mine == 0)
        return 0;
    return QTest::qExec(test, int(kept.size()), kept.data());
}
