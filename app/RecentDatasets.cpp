/*
 * Stores the list as one QSettings value: files() reads and caps it, and add() builds on files()
 * before writing the whole list back.
 */
#include "app/RecentDatasets.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace {

const QString listKey = QStringLiteral("recentDatasets");

const QString organisation = QStringLiteral("ondrevo");
const QString application = QStringLiteral("ondrevo");

} // namespace

QStringList RecentDatasets::files()
{
    const QSettings settings(organisation, application);
    return settings.value(listKey).toStringList().mid(0, capacity);
}

void RecentDatasets::add(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    // Removed before prepending, so reopening a file moves it up instead of taking a second of the
    // 8 places.
    list.removeAll(file);
    list.prepend(file);
    QSettings settings(organisation, application);
    settings.setValue(listKey, QVariant(list.mid(0, capacity)));
}
