/*
 * Sets and unsets through the stored name pointer, whose string must outlive the object.
 */
#include "ScopedVariable.h"

#include <QtGlobal>

ScopedVariable::ScopedVariable(const char *name, const QByteArray &value) : name(name)
{
    qputenv(name, value);
}

ScopedVariable::~ScopedVariable()
{
    qunsetenv(name);
}
