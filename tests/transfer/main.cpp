#include "TransferTestSupport.h"

#include <QApplication>

#include <cstring>
#include <vector>

#include "common/NumericLocale.h"

// Runs every suite; "--suite=<name>" (HoverPoints, TransferFuncWidget,
// TransferFuncDisplayWidget, TransferFunctionFile, ColourMaps) runs only that one, so the
// usual QtTest arguments such as a test function name can follow.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    useCNumericLocale();
    const char *suite = nullptr;
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--suite=", 8) == 0)
            suite = argv[i] + 8;
        else
            arguments.push_back(argv[i]);
    }
    const int count = int(arguments.size());
    const auto selected = [suite](const char *name) { return !suite || std::strcmp(suite, name) == 0; };

    int failures = 0;
    if (selected("HoverPoints"))
        failures += runHoverPointsTests(count, arguments.data());
    if (selected("TransferFuncWidget"))
        failures += runTransferFuncWidgetTests(count, arguments.data());
    if (selected("TransferFuncDisplayWidget"))
        failures += runTransferFuncDisplayWidgetTests(count, arguments.data());
    if (selected("TransferFunctionFile"))
        failures += runTransferFunctionFileTests(count, arguments.data());
    if (selected("ColourMaps"))
        failures += runColourMapsTests(count, arguments.data());
    return failures == 0 ? 0 : 1;
}
