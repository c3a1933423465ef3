/*
 * Finds the lowest numbered file name not yet taken, testing from 0 up to a limit shared by the
 * whole process.
 */
#include "view/ScreenshotName.h"

#include <cstdio>

#include <QFileInfo>
#include <QString>

namespace {

int highest = ScreenshotName::defaultHighestNumber;

} // namespace

std::string ScreenshotName::format(int number)
{
    char name[1024];
    // Pads to at least four digits: 7 becomes 0007, 12345 keeps all five.
    std::snprintf(name, sizeof name, "Ondrevo%04d.png", number);
    return name;
}

std::string ScreenshotName::firstFree()
{
    for (int number = 0; number <= highest; ++number) {
        const std::string name = format(number);
        if (!exists(name))
            return name;
    }
    // An empty string tells the caller that every number is taken.
    return std::string();
}

int ScreenshotName::highestNumber()
{
    return highest;
}

void ScreenshotName::setHighestNumber(int number)
{
    highest = number;
}

bool ScreenshotName::exists(const std::string &path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}
