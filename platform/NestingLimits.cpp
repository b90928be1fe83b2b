/*
 * Checks text before the framework reads it. For JSON, one pass finds the deepest bracket nesting
 * and another checks that each number outside strings fits the parser; only text that passes both
 * is handed to juce::JSON::parse. For XML, a small reader walks the bytes and accepts only
 * well-formed plain markup whose elements nest no deeper than a limit. Both JSON scans use
 * JsonStrings, so brackets, quotes and digits inside strings are ignored.
 */
#include "platform/NestingLimits.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace zivu
{
namespace
{
// Follows the quoted strings of JSON text one character at a time, as the framework's parser
// reads them (double or single quotes, backslash escapes): what lies inside one is no syntax.
class JsonStrings
{
public:
    // True while c is part of a string, its quotes included.
    bool take(juce::juce_wchar c) noexcept
    {
        // Outside a string, either quote opens one, and the opening quote already counts as part
        // of it.
        if (quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;
            return quote != 0;
        }
        // A backslash escapes the next character, so \" does not close the string. Only the quote
        // kind that opened it can close it, so a ' inside "..." is plain text.
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == quote)
            quote = 0;
        return true;
    }

private:
    juce::juce_wchar quote = 0;
    bool escaped = false;
};
} // namespace

int jsonNestingDepth(const juce::String& text)
{
    int depth = 0, deepest = 0;
    JsonStrings strings;
    for (auto c : text)
    {
        if (strings.take(c))
            continue;
        // Brackets are counted without checking that they match: "[{}]" gives 2, and a stray
        // closer only lowers the running count, never the deepest one noted.
        if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

namespace
{
bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Reads the number that starts at p, as the parser does: an integer part, then a
// fraction and an exponent. False when the parser could not hold it.
bool readNumberWithinRange(juce::String::CharPointerType& p)
{
    // Whitespace between the minus and its digits is skipped. A minus with no digit after it is
    // refused.
    if (*p == '-')
    {
        ++p;
        while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace(*p))
            ++p;
        if (! isDigit(*p))
            return false;
    }

    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;
    for (; isDigit(*p); ++p)
    {
        const int digit = (int) (*p - '0');
        // Refuses a digit that would carry the value past the int64 maximum 9223372036854775807.
        // With value 922337203685477580, digit 8 gives (max − 8) / 10 = 922337203685477579, which
        // is below value, so the number is refused; digit 7 gives 922337203685477580 and is still
        // taken.
        if (value > (largest - digit) / 10)
            return false;
        value = value * 10 + digit;
    }

    // Fraction digits are skipped, however many there are.
    if (*p == '.')
        for (++p; isDigit(*p); ++p) {}

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // Leading zeros of the exponent are not counted: "1e0000000001" passes, while
        // "1e1234567890" has ten significant digits and is refused.
        int significant = 0;
        for (; isDigit(*p); ++p)
            if (significant > 0 || *p != '0')
                if (++significant > 9)
                    return false;
    }
    return true;
}
} // namespace

bool jsonNumbersWithinRange(const juce::String& text)
{
    JsonStrings strings;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;
        // Only a minus or digit outside a string starts a number. The reader leaves p just past
        // the number, and it always moves at least one character, so the loop advances.
        if (! strings.take(c) && (c == '-' || isDigit(c)))
        {
            if (! readNumberWithinRange(p))
                return false;
        }
        else
            ++p;
    }
    return true;
}

juce::var parseJsonWithinLimits(const juce::String& text)
{
    // The two cheap scans run before the framework parser. Any refusal or parse failure gives an
    // empty var.
    if (jsonNestingDepth(text) > maxNestingDepth || ! jsonNumbersWithinRange(text))
        return {};
    juce::var result;
    if (juce::JSON::parse(text, result).failed())
        return {};
    return result;
}

namespace
{
// A strict reader of the plain XML that the framework writes. It only walks the text: what
// it accepts, the framework's reader takes in the same elements, no deeper.
class PlainXml
{
public:
    PlainXml(const char* bytes, size_t size, int deepest) : p(bytes), end(bytes + size), maxDepth(deepest) {}

    bool check()
    {
        // A UTF-8 byte-order mark is skipped. Then XML declarations, processing instructions and
        // comments before the root element are passed over.
        if (startsWith("\xef\xbb\xbf"))
            p += 3;
        for (;;)
        {
            skipSpace();
            if (startsWith("<?"))
            {
                if (! skipPast("?>"))
                    return false;
            }
            else if (startsWith("<!--"))
            {
                if (! skipPast("-->"))
                    return false;
            }
            else
                break;
        }

        // Each turn reads one start tag. An opened tag goes one level deeper and is refused past
        // maxDepth; a self-closed tag at depth 0 is the whole document.
        int depth = 0;
        for (;;)
        {
            bool opened = false;
            if (! startTag(opened))
                return false;
            if (opened)
            {
                if (++depth > maxDepth)
                    return false;
            }
            else if (depth == 0)
                return true;

            // Scans an element's content until the next start tag: text bytes pass, entities are
            // checked, and comments, CDATA and processing instructions are skipped. Each closing
            // tag ends a level; closing the root accepts the document.
            bool nextIsStartTag = false;
            while (! nextIsStartTag)
            {
                // Running out of bytes before the root closes refuses the document.
                if (p >= end)
                    return false;
                if (*p == '&')
                {
                    if (! entity())
                        return false;
                }
                else if (*p != '<')
                    ++p;
                else if (startsWith("<!--"))
                {
                    if (! skipPast("-->"))
                        return false;
                }
                else if (startsWith("<![CDATA["))
                {
                    if (! skipPast("]]>"))
                        return false;
                }
                else if (startsWith("<?"))
                {
                    if (! skipPast("?>"))
                        return false;
                }
                else if (startsWith("</"))
                {
                    p += 2;
                    if (! name())
                        return false;
                    skipSpace();
                    if (p >= end || *p != '>')
                        return false;
                    ++p;
                    if (--depth == 0)
                        return true;
                }
                else
                    nextIsStartTag = true;
            }
        }
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Letters, digits, '_', '-', ':', '.' and any byte of a multi-byte character.
    static bool isNameByte(char c)
    {
        const auto u = (unsigned char) c;
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
               || u == ':' || u == '.' || u >= 0x80;
    }

    bool startsWith(const char* text) const
    {
        const size_t n = std::strlen(text);
        // Checks the length first, so memcmp never reads past end.
        return (size_t) (end - p) >= n && std::memcmp(p, text, n) == 0;
    }

    bool skipSpace()
    {
        const char* start = p;
        while (p < end && isSpace(*p))
            ++p;
        return p > start;
    }

    bool skipPast(const char* terminator)
    {
        const size_t n = std::strlen(terminator);
        // If the terminator never appears before end, this gives false, and p is left near the
        // end.
        for (; (size_t) (end - p) >= n; ++p)
            if (std::memcmp(p, terminator, n) == 0)
            {
                p += n;
                return true;
            }
        return false;
    }

    bool name()
    {
        const char* start = p;
        while (p < end && isNameByte(*p))
            ++p;
        return p > start;
    }

    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#" 1 to 12 digits ";" or "&#x" 1 to 8 hex
    // digits ";".
    bool entity()
    {
        // Only these five named entities are accepted; any other name after '&' is refused.
        for (const char* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            if (startsWith(named))
            {
                p += std::strlen(named);
                return true;
            }
        if (! startsWith("&#"))
            return false;
        p += 2;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        int digits = 0;
        // Digits run up to ';'. "&#x1F600;" has 5 hex digits and passes; a decimal reference with
        // 13 digits is refused.
        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const auto c = (unsigned char) *p;
            const bool isDigit = hex ? std::isxdigit(c) != 0 : (c >= '0' && c <= '9');
            if (! isDigit)
                return false;
        }
        if (p >= end || digits == 0 || digits > (hex ? 8 : 12))
            return false;
        ++p;
        return true;
    }

    // At "<": a start tag with its attributes, ended by ">" (opened) or "/>".
    bool startTag(bool& opened)
    {
        if (p >= end || *p != '<')
            return false;
        ++p;
        if (! name())
            return false;
        for (;;)
        {
            // Each attribute must follow whitespace, so <a b="1"c="2"> fails at c.
            const bool spaced = skipSpace();
            if (p >= end)
                return false;
            if (*p == '>')
            {
                ++p;
                opened = true;
                return true;
            }
            if (startsWith("/>"))
            {
                p += 2;
                opened = false;
                return true;
            }
            if (! spaced || ! name())
                return false;
            skipSpace();
            if (p >= end || *p != '=')
                return false;
            ++p;
            skipSpace();
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            // Inside an attribute value a raw '<' is refused, and each '&' must start a valid
            // entity.
            while (p < end && *p != quote)
            {
                if (*p == '<')
                    return false;
                if (*p == '&')
                {
                    if (! entity())
                        return false;
                }
                else
                    ++p;
            }
            if (p >= end)
                return false;
            ++p;
        }
    }

    const char* p;
    const char* end;
    const int maxDepth;
};
} // namespace

bool isPlainXmlWithinDepth(const char* bytes, size_t size, int maxDepth)
{
    if (bytes == nullptr)
        return false;
    // The bytes are cut at the first zero byte, so nothing after it is checked.
    if (const void* zero = std::memchr(bytes, 0, size))
        size = (size_t) ((const char*) zero - bytes);
    return PlainXml(bytes, size, maxDepth).check();
}

bool isPlainXmlWithinDepth(const juce::String& text, int maxDepth)
{
    return isPlainXmlWithinDepth(text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth);
}
} // namespace zivu
