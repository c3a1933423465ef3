#include <QApplication>

#include "view/FlowWidget.h"
#include <QtGlobal>
#include <cstring>

#include "common/NumericLocale.h"

int runCorpusReplayTests(int argc, char **argv);
int runHostileFieldTests(int argc, char **argv);
int runHostileFieldCase(const char *program, const QString &name);
int runThreadLimitTests(int argc, char **argv);
int runThreadLimitCase(int argc, char **argv);

// test_robustness                      every test of this program
// test_robustness --hostile-case NAME  one hostile field, in this process
//                                      (the hostile-field test starts these)
// test_robustness --thread-limit-case  the work done without threads, in this
//                                      process (the thread-limit test starts it)
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication application(argc, argv);
    useCNumericLocale();
    // The tests compare the texels the view uploads with their own.
    FlowWidget::setTexelCopiesKept(true);
    if (argc == 3 && std::strcmp(argv[1], "--hostile-case") == 0)
        return runHostileFieldCase(argv[0], QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--thread-limit-case") == 0)
        return runThreadLimitCase(1, argv);
    int failures = 0;
    failures += runCorpusReplayTests(argc, argv);
    failures += runHostileFieldTests(argc, argv);
    failures += runThreadLimitTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
