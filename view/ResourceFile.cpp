/*
 * Looks beside the executable first and otherwise returns the name unchanged, also when no
 * QCoreApplication exists to ask for the folder.
 */
#include "view/ResourceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

std::string resourceFile(const std::string &name)
{
    if (QCoreApplication::instance() == nullptr)
        return name;
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name));
    if (QFile::exists(besideProgram))
        return QFile::encodeName(besideProgram).toStdString();
    return name;
}
