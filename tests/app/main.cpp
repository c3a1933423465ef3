#include <QApplication>

int runAppTests(int argc, char **argv);
int runTimeControlsTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    int failures = 0;
    failures += runAppTests(argc, argv);
    failures += runTimeControlsTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
