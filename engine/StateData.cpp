/*
 * Checks untrusted bytes before the framework's value-tree reader sees them. TreeWalker steps
 * through the stream in the reader's order: a type name, a property count with each name and
 * value, then a child count with each child. It refuses as soon as a string lacks its terminator,
 * a count exceeds the bytes left, or nesting passes 64 levels. isZivuStateData runs it from the
 * start of the buffer and accepts only when the root parses and its type is exactly the four bytes
 * ZIVU.
 */
#include "engine/StateData.h"

#include <cstdint>
#include <cstring>

namespace zivu
{
namespace
{
// Walks the stream exactly as the framework's value-tree reader consumes it.
class TreeWalker
{
public:
    TreeWalker(const uint8_t* bytes, size_t size) : p(bytes), end(bytes + size) {}

    // A tree is refused when its type name is empty or it lies deeper than maxDepth. The type is
    // reported only for the tree this call was made on, never for its children.
    bool tree(int depth, const char** typeOut = nullptr, size_t* typeLength = nullptr)
    {
        const char* type = nullptr;
        size_t length = 0;
        if (depth > maxDepth || ! string(&type, &length) || length == 0)
            return false;
        if (typeOut != nullptr)
        {
            *typeOut = type;
            *typeLength = length;
        }

        int32_t properties = 0;
        if (! count(properties))
            return false;
        for (int32_t i = 0; i < properties; ++i)
        {
            size_t nameLength = 0;
            // Property names must be non-empty. Values are checked one level deeper, so arrays
            // nested inside them share the same depth limit.
            if (! string(nullptr, &nameLength) || nameLength == 0 || ! value(depth + 1))
                return false;
        }

        int32_t children = 0;
        if (! count(children))
            return false;
        for (int32_t i = 0; i < children; ++i)
            if (! tree(depth + 1))
                return false;
        return true;
    }

private:
    static constexpr int maxDepth = 64;
    // The framework's type markers for stored values.
    enum : uint8_t { markerInt = 1, markerBoolTrue, markerBoolFalse, markerDouble, markerString,
                     markerInt64, markerArray, markerBinary };

    size_t left() const { return (size_t) (end - p); }

    bool skip(size_t n)
    {
        if (n > left())
            return false;
        p += n;
        return true;
    }

    // A null-terminated string that ends inside the data.
    bool string(const char** text, size_t* length)
    {
        // The search is bounded by left(), so a string can never run past the end. The terminator
        // is consumed along with the text.
        const void* zero = std::memchr(p, 0, left());
        if (zero == nullptr)
            return false;
        const size_t n = (size_t) ((const uint8_t*) zero - p);
        if (text != nullptr)
            *text = (const char*) p;
        *length = n;
        p += n + 1;
        return true;
    }

    bool compressedInt(int32_t& out)
    {
        if (left() < 1)
            return false;
        // The low seven bits give how many little-endian bytes follow (at most four), and the top
        // bit negates the value. For example, 0x82 0x10 0x01 reads 0x0110 = 272, which becomes
        // -272.
        const uint8_t sizeByte = *p++;
        const int n = sizeByte & 0x7f;
        if (n > 4 || (size_t) n > left())
            return false;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= (uint32_t) p[i] << (8 * i);
        p += n;
        // Magnitudes above INT32_MAX are refused, so the cast and the negation below cannot
        // overflow.
        if (v > 0x7fffffffu)
            return false;
        out = (sizeByte & 0x80) ? -(int32_t) v : (int32_t) v;
        return true;
    }

    // A count of items that each take at least one byte of what is left.
    bool count(int32_t& out) { return compressedInt(out) && out >= 0 && (size_t) out <= left(); }

    bool value(int depth)
    {
        int32_t numBytes = 0;
        if (depth > maxDepth || ! compressedInt(numBytes))
            return false;
        // A value whose size is zero or negative has no marker and no payload.
        if (numBytes <= 0)
            return true;
        if (left() < 1)
            return false;
        // The declared size includes this marker byte, which is why string, binary and unknown
        // payloads skip numBytes - 1. Since numBytes is at least 1 here, that cannot wrap.
        const uint8_t marker = *p++;
        switch (marker)
        {
            case markerInt: return skip(4);
            case markerBoolTrue: case markerBoolFalse: return true;
            case markerDouble: case markerInt64: return skip(8);
            case markerString: case markerBinary: return skip((size_t) numBytes - 1);
            // An array holds an item count, then each item encoded as a full value with its own
            // size prefix.
            case markerArray:
            {
                int32_t items = 0;
                if (! count(items))
                    return false;
                for (int32_t i = 0; i < items; ++i)
                    if (! value(depth + 1))
                        return false;
                return true;
            }
            // Unknown markers are stepped over by their declared size, so newer value kinds do not
            // stop the walk.
            default: return skip((size_t) numBytes - 1);
        }
    }

    const uint8_t* p;
    const uint8_t* end;
};
} // namespace

bool isZivuStateData(const void* data, size_t size)
{
    // Null or empty input is refused without reading anything.
    if (data == nullptr || size == 0)
        return false;
    TreeWalker walker((const uint8_t*) data, size);
    const char* type = nullptr;
    size_t length = 0;
    // Bytes after the root tree are not examined.
    return walker.tree(0, &type, &length) && length == 4 && std::memcmp(type, "ZIVU", 4) == 0;
}
} // namespace zivu
