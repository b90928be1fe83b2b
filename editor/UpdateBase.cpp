/*
 * Decides which server origin the update checks and links may use. parseUpdateBase accepts only a
 * bare https origin, or plain http to this machine with a port. currentUpdateBase reads the origin
 * from the environment or the build-time default, and makerSiteBase falls back through the default
 * to the built-in site. The request URL, the product page and the link check are all built from
 * that origin, and a link opens only when its host equals the origin's host.
 */
#include "editor/UpdateBase.h"

#include "editor/ProductVersion.h"
#include "platform/ShellOpen.h"

#include <cstdlib>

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
    // Only ASCII letters, digits, hyphen and dot are allowed; anything else makes the whole
    // authority invalid.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// "1" to "65535" without a sign or leading blanks; 0 when the text is no such port.
int parsePort(const juce::String& text)
{
    // At most five digits and no leading zero, so getIntValue cannot overflow. Values from 65536
    // to 99999 are refused on the next step.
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
    // Refuses an empty host, one starting with a hyphen or dot, and an empty label between two
    // dots.
    if (host.isEmpty() || host[0] == '-' || host[0] == '.' || host.contains(".."))
        return result;
    for (auto c : host)
        if (! isHostCharacter(c))
            return result;
    // A colon requires a valid port. "host:" and "host:80:1" are both refused, because the text
    // after the first colon must be digits only.
    if (colon >= 0 && (result.port = parsePort(text.substring(colon + 1))) == 0)
        return result;
    // Lower-cased so the host comparison in isOpenableLink ignores case.
    result.host = host.toLowerCase();
    result.valid = true;
    return result;
}

bool isForbiddenInLink(juce::juce_wchar c)
{
    return c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace(c) || c == '"'
           || c == '\'' || c == '`' || c == '$' || c == '\\';
}
} // namespace

juce::String UpdateBase::origin() const
{
    if (! enabled)
        return {};
    // Port 0 means no port was given, so it is left out of the origin.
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

    // Everything after "://" must be the authority alone, so a base with a trailing slash or a
    // path is refused.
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
    // The order is the current base, then the build-time default, then the built-in site as the
    // last resort.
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

bool isOpenableLink(const juce::String& link, const UpdateBase& base)
{
    if (! base.enabled)
        return false;
    // The whole link is screened, not only its authority, so quotes, blanks, control characters,
    // backslash and dollar never reach openWebPage.
    for (auto c : link)
        if (isForbiddenInLink(c))
            return false;

    juce::String rest;
    if (link.startsWith("https://"))
        rest = link.substring(8);
    else if (base.scheme == "http" && link.startsWith("http://"))
        rest = link.substring(7);
    else
        return false;

    const int end = rest.indexOfAnyOf("/?#");
    const auto authority = parseAuthority(end < 0 ? rest : rest.substring(0, end));
    return authority.valid && authority.host == base.host;
}

bool openMakerPage(const juce::String& link)
{
    if (! isOpenableLink(link, makerSiteBase()))
        return false;
    openWebPage(link);
    return true;
}
} // namespace zivu
