#pragma once

#include <juce_core/juce_core.h>

namespace zivu
{
// The maker's web site that the update check asks and whose pages the program may open:
// "https://host[:port]", or for tests "http://127.0.0.1:port" or "http://localhost:port".
// Anything else, "off" and empty text leave it disabled. Pure values; any thread.
struct UpdateBase
{
    bool enabled = false;
    juce::String scheme; // "https" or "http"
    juce::String host;   // lower case
    int port = 0;        // 0 when the address gives none

    // "scheme://host[:port]", empty when disabled.
    juce::String origin() const;
};

UpdateBase parseUpdateBase(const juce::String& text);

// The build's default address (ZIVU_UPDATE_BASE at configure time).
juce::String defaultUpdateBaseText();

// ZIVU_UPDATE_BASE when it is set (an empty value included), else the build's default;
// read at every call.
UpdateBase currentUpdateBase();

// The maker's site, whose pages the program may open: the update check's base while the
// check is on (a test's own server included); with the check off, the build's address, or
// the maker's own when the build turned the check off too. Never disabled: turning the
// check off asks nobody, but the site's pages stay one click away.
UpdateBase makerSiteBase();

// The version endpoint with the query product, v and os, in that order.
juce::URL updateRequestUrl(const UpdateBase& base);

// The product's web page on the maker's site.
juce::String productPageUrl(const UpdateBase& base);

// Where an absolute "http://" or "https://" address leads: its scheme, its host in lower
// case and its port, the scheme's own (443 or 80) when it names none. Invalid for anything
// else, a user part or a malformed host or port included.
struct Origin
{
    bool valid = false;
    juce::String scheme, host;
    int port = 0;

    bool operator==(const Origin& other) const;
};

Origin originOf(const juce::String& address);

// The base's origin in the same terms; invalid while the base is disabled.
Origin originOf(const UpdateBase& base);

// Whether a link may be handed to the web browser: an address on the base's origin (same
// scheme, host and port), with no whitespace, control character, quote, backtick, "$" or
// backslash anywhere. False for every link while the base is disabled.
bool isOpenableLink(const juce::String& link, const UpdateBase& base);

// Where a redirect from the address from leads, given its reply's "Location": an absolute
// address, or a path from "/" on from's origin. The absolute target, or empty text when it
// would leave from's scheme, host and port, is of another form, or holds a character that
// a link may not.
juce::String redirectTarget(const juce::String& from, const juce::String& location);

// Opens the link in the web browser when isOpenableLink holds for it and the maker's site
// (makerSiteBase); false, and nothing opened, otherwise. Message thread.
bool openMakerPage(const juce::String& link);
} // namespace zivu
