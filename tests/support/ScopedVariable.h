#pragma once

#include <QByteArray>

// Sets an environment variable for the lifetime of the object and removes it
// afterwards, also when a failed check leaves the test early.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *name;
};
