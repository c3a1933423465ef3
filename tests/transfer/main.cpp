#include "TransferTestSupport.h"

#include "transfer/HoverPoints.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    qRegisterMetaType<QVector<QColor> *>();
    int failures = 0;
    failures += runHoverPointsTests(argc, argv);
    failures += runTransferFuncWidgetTests(argc, argv);
    failures += runTransferFuncDisplayWidgetTests(argc, argv);
    failures += runTransferFunctionFileTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
