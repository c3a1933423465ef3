#include "app/KeyboardBanner.h"

void writeKeyboardBanner(std::ostream &out)
{
    out << "- Entering main loop ..." << std::endl;
    out << std::endl;
    out << "  Keyboard:" << std::endl;
    out << "    [CTRL+G]             save screenshot" << std::endl;
    out << "  In the view:" << std::endl;
    out << "    [RIGHT] / [LEFT]     next / previous timestep" << std::endl;
    out << "    [HOME] / [END]       first / last timestep" << std::endl;
    out << "    [SPACE]              play / pause" << std::endl;
    out << std::endl;
}
