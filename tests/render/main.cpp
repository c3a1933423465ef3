#include <QApplication>
#include <QtGlobal>

int runFieldTexelsTests(int argc, char **argv);
int runFlowWidgetTexturesTests(int argc, char **argv);
int runFlowWidgetFrameTests(int argc, char **argv);
int runFrameCacheTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // The pictures are checked against Mesa's software renderer.
    if (qEnvironmentVariableIsEmpty("LIBGL_ALWAYS_SOFTWARE"))
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QApplication application(argc, argv);
    int failures = 0;
    failures += runFieldTexelsTests(argc, argv);
    failures += runFlowWidgetTexturesTests(argc, argv);
    failures += runFlowWidgetFrameTests(argc, argv);
    failures += runFrameCacheTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
