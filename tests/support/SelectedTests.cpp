/*
 * Filters a command line for one test class before handing it to QtTest. Options pass through with
 * their values, and function names stay only if the class declares them.
 */
#include "SelectedTests.h"

#include <QMetaObject>
#include <QtTest>

#include <vector>

namespace {

bool hasTestFunction(const QMetaObject *meta, const QByteArray &name)
{
    // Starting at methodOffset() skips the methods inherited from QObject.
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        if (meta->method(m).name() == name)
            return true;
    }
    return false;
}

// QtTest options followed by a value of their own.
bool takesValue(const QByteArray &option)
{
    static const QList<QByteArray> options{"-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay"};
    return options.contains(option);
}

} // namespace

int execSelectedTests(QObject *test, int argc, char **argv)
{
    std::vector<char *> kept{argv[0]};
    int named = 0;
    int mine = 0;
    for (int k = 1; k < argc; ++k) {
        const QByteArray argument(argv[k]);
        if (argument.startsWith('-')) {
            kept.push_back(argv[k]);
            // The value is taken along here, or "-o log.txt" would count log.txt as a test name.
            if (takesValue(argument) && k + 1 < argc)
                kept.push_back(argv[++k]);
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
    // With no names left over, qExec would run the whole class, so a command line naming only
    // other classes' functions ends here as a success.
    if (named > 0 && mine == 0)
        return 0;
    return QTest::qExec(test, int(kept.size()), kept.data());
}
