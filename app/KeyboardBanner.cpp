#include "app/KeyboardBanner.h"

void writeKeyboardBanner(std::ostream &out)
{
    out << "- Entering main loop ..." << std::endl;
    out << std::endl;
    out << "  Keyboard:" << std::endl;
    out << "    [CTRL+G]             save screenshot" << std::endl;
    out << std::endl;
}
