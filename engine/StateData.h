#pragma once

#include <cstddef>

namespace zivu
{
// True when data holds one complete value tree of type "ZIVU" in the framework's binary
// stream format. Every count is checked against the bytes left before anything is read,
// so hostile or random data is refused in time proportional to its size (the framework's
// reader trusts the counts and can loop for seconds on garbage).
bool isZivuStateData(const void* data, size_t size);
} // namespace zivu
