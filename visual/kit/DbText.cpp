#include "visual/kit/DbText.h"

#include <cstdio>

namespace zivu
{
const char* formatIntoV(char* buffer, size_t size, const char* pattern, va_list args)
{
    if (size > 0 && std::vsnprintf(buffer, size, pattern, args) < 0)
        buffer[0] = '\0';
    return buffer;
}

const char* formatInto(char* buffer, size_t size, const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    formatIntoV(buffer, size, pattern, args);
    va_end(args);
    return buffer;
}

const char* formatDbInto(char* buffer, size_t size, const char* pattern, double value, const char* dashes)
{
    if (!hasDbValue(value))
        return formatInto(buffer, size, "%s", dashes);
    if (size > 0 && std::snprintf(buffer, size, pattern, value) < 0)
        buffer[0] = '\0';
    return buffer;
}
} // namespace zivu
