/*
 * Parses and compares the addresses of the maker's web site. parseUpdateBase accepts "https" with
 * a well-formed host and optional port, and "http" only to this machine with a port.
 * currentUpdateBase reads the address from the environment on each call. makerSiteBase falls back
 * to the build's default and then to the fixed site. originOf reduces an absolute address to
 * scheme, host and port, so that isOpenableLink, redirectTarget and openMakerPage compare
 * addresses in one form. The anonymous helpers parseAuthority and parsePort serve both parsers.
 */
#include "editor/update/UpdateBase.h"

#include "editor/update/ProductVersion.h"
#include "platform/ShellOpen.h"

#include <cstdlib>

// The fixed site is also the update base's default unless the build defines
// ZIVU_UPDATE_BASE_DEFAULT.
#define ZIVU_MAKER_SITE "https://www.quillfen.com"
#ifndef ZIVU_UPDATE_BASE_DEFAULT
#define ZIVU_UPDATE_BASE_DEFAULT ZIVU_MAKER_SITE
#endif

namespace zivu
{
namespace
{
bool isHostCharacter(juce::juce_wchar c)
{
    // ASCII only: an IPv6 literal in brackets or a non-ASCII host name fails here.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "1" to "65535" without a sign or leading blanks; 0 when the text is no such port.
int parsePort(const juce::String& text)
{
    // A leading zero is refused ("080"), and more than five digits too ("100000"); "65536" passes
    // these tests and is refused by the range check below.
    if (text.isEmpty() || text.length() > 5 || ! text.containsOnly("0123456789") || text[0] == '0')
        return 0;
    const int port = text.getIntValue();
    return port <= 65535 ? port : 0;
}

struct Authority
{
    bool valid = false;
    juce::String host;
    int port = 0;
};

// "host" or "host:port" with nothing else: no user part, no path.
Authority parseAuthority(const juce::String& text)
{
    Authority result;
    const int colon = text.indexOfChar(':');
    const auto host = colon < 0 ? text : text.substring(0, colon);
    if (host.isEmpty() || host[0] == '-' || host[0] == '.' || host.contains(".."))
        return result;
    // "@", "/" and "?" are not host characters, so a user part or a path anywhere in the text
    // makes the authority invalid.
    for (auto c : host)
        if (! isHostCharacter(c))
            return result;
    // With a colon present, the port must parse as nonzero: "host:" gives empty text, hence 0, and
    // fails, as does "host:8080/x".
    if (colon >= 0 && (result.port = parsePort(text.substring(colon + 1))) == 0)
        return result;
    // Lower case lets Origin compare hosts without regard to case.
    result.host = host.toLowerCase();
    result.valid = true;
    return result;
}

bool isForbiddenInLink(juce::juce_wchar c)
{
    // c <= 0x20 covers the space and every C0 control; 0x80 to 0x9f are the C1 controls.
    return c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace(c) || c == '"'
           || c == '\'' || c == '`' || c == '$' || c == '\\';
}

bool hasForbiddenCharacter(const juce::String& link)
{
    for (auto c : link)
        if (isForbiddenInLink(c))
            return true;
    return false;
}
} // namespace

juce::String UpdateBase::origin() const
{
    if (! enabled)
        return {};
    return scheme + "://" + host + (port > 0 ? ":" + juce::String(port) : juce::String());
}

UpdateBase parseUpdateBase(const juce::String& text)
{
    UpdateBase base;
    juce::String scheme;
    if (text.startsWith("https://"))
        scheme = "https";
    else if (text.startsWith("http://"))
        scheme = "http";
    else
        return base;

    const auto authority = parseAuthority(text.fromFirstOccurrenceOf("://", false, false));
    if (! authority.valid)
        return base;
    // Plain HTTP only to this machine, and only with a port: a test's own server.
    if (scheme == "http" && ((authority.host != "127.0.0.1" && authority.host != "localhost") || authority.port == 0))
        return base;

    base.enabled = true;
    base.scheme = scheme;
    base.host = authority.host;
    base.port = authority.port;
    return base;
}

juce::String defaultUpdateBaseText()
{
    return ZIVU_UPDATE_BASE_DEFAULT;
}

UpdateBase currentUpdateBase()
{
    if (const char* value = std::getenv("ZIVU_UPDATE_BASE"))
        return parseUpdateBase(juce::String::fromUTF8(value));
    return parseUpdateBase(defaultUpdateBaseText());
}

UpdateBase makerSiteBase()
{
    // The current base comes first; the build's default can itself be disabled (built as "off").
    // Example: ZIVU_UPDATE_BASE=off with an https default returns the default.
    for (const auto& base : { currentUpdateBase(), parseUpdateBase(defaultUpdateBaseText()) })
        if (base.enabled)
            return base;
    return parseUpdateBase(ZIVU_MAKER_SITE);
}

juce::URL updateRequestUrl(const UpdateBase& base)
{
    return juce::URL(base.origin() + "/wp-json/qlf/v1/plugin/version")
        .withParameter("product", "zivu")
        .withParameter("v", productVersion)
        .withParameter("os", "linux");
}

juce::String productPageUrl(const UpdateBase& base)
{
    return base.enabled ? base.origin() + "/plugins/zivu/" : juce::String();
}

bool Origin::operator==(const Origin& other) const
{
    // Two invalid origins never compare equal, so a disabled base or an unparsable link matches
    // nothing.
    return valid && other.valid && scheme == other.scheme && host == other.host && port == other.port;
}

Origin originOf(const juce::String& address)
{
    Origin origin;
    juce::String rest;
    if (address.startsWith("https://"))
    {
        origin.scheme = "https";
        rest = address.substring(8);
    }
    else if (address.startsWith("http://"))
    {
        origin.scheme = "http";
        rest = address.substring(7);
    }
    else
        return origin;

    const int end = rest.indexOfAnyOf("/?#");
    const auto authority = parseAuthority(end < 0 ? rest : rest.substring(0, end));
    if (! authority.valid)
        return origin;
    origin.host = authority.host;
    origin.port = authority.port > 0 ? authority.port : (origin.scheme == "https" ? 443 : 80);
    origin.valid = true;
    return origin;
}

Origin originOf(const UpdateBase& base)
{
    return base.enabled ? originOf(base.origin()) : Origin();
}

bool isOpenableLink(const juce::String& link, const UpdateBase& base)
{
    return base.enabled && ! hasForbiddenCharacter(link) && originOf(link) == originOf(base);
}

juce::String redirectTarget(const juce::String& from, const juce::String& location)
{
    const auto source = originOf(from);
    if (! source.valid)
        return {};
    juce::String target;
    if (location.startsWith("/") && ! location.startsWith("//"))
    {
        const auto rest = from.fromFirstOccurrenceOf("://", false, false);
        const int end = rest.indexOfAnyOf("/?#");
        target = source.scheme + "://" + (end < 0 ? rest : rest.substring(0, end)) + location;
    }
    else if (location.startsWith("https://") || location.startsWith("http://"))
        target = location;
    else
        return {};
    // A switch from https to http, or to another port on the same host, changes the origin and
    // gives empty text.
    return ! hasForbiddenCharacter(target) && originOf(target) == source ? target : juce::String();
}

bool openMakerPage(const juce::String& link)
{
    // makerSiteBase is never disabled, so links are judged against the site even while the update
    // check is off.
    if (! isOpenableLink(link, makerSiteBase()))
        return false;
    openWebPage(link);
    return true;
}
} // namespace zivu
