#pragma once

#include <optional>
#include <string>

#include <stdlib.h>

namespace zivu::test
{
// Sets (or with nullptr unsets) an environment variable for the object's life, then puts
// back what was there.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : variable(name)
    {
        if (const char* old = ::getenv(name))
            previous = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv(variable.c_str(), previous->c_str(), 1);
        else
            ::unsetenv(variable.c_str());
    }

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string variable;
    std::optional<std::string> previous;
};
} // namespace zivu::test
