/*
 * Prints a fixed text about the keys to the given stream; nothing here is read from the actual key
 * bindings, so a changed key must be changed in this text too.
 */
#include "app/KeyboardBanner.h"

void writeKeyboardBanner(std::ostream &out)
{
    out << "- Entering main loop ..." << std::endl;
    out << std::endl;
    out << "  Keyboard:" << std::endl;
    out << "    [CTRL+G]             save screenshot" << std::endl;
    out << "  Anywhere in the window, unless the control with the focus takes the key:" << std::endl;
    out << "    [RIGHT] / [LEFT]     next / previous timestep" << std::endl;
    out << "    [HOME] / [END]       first / last timestep" << std::endl;
    out << "    [SPACE]              play / pause" << std::endl;
    out << "    [X] / [Y]            mirror the view along x / y" << std::endl;
    out << std::endl;
}
