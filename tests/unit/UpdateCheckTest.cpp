// The update check's decisions: versions, when to ask, what a reply changes, the menu it
// gives, the maker's address and the links that may reach the browser.
#include "editor/update/UpdateBase.h"
#include "editor/update/UpdateCheck.h"
#include "editor/update/UpdateMenu.h"
#include "editor/update/UpdateReply.h"
#include "editor/update/UpdateRequestOwner.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstdlib>
#include <string>

using namespace zivu;

namespace
{
// Clock values in these tests are milliseconds, as is the difference between now and the last
// check.
constexpr juce::int64 hour = 60 * 60 * 1000;
// 2024-05-01 12:00 UTC, in milliseconds.
constexpr juce::int64 now = 1714564800000;

// Parses JSON text into a juce::var to feed applyUpdateReply.
juce::var json(const char* text)
{
    return juce::JSON::parse(juce::String(text));
}
} // namespace

TEST(UpdateVersions, ComparesWithOurs)
{
    struct Case
    {
        const char* version;
        bool newer;
    };
    // Each candidate is compared with 1.1.2. 1.1.10 is newer because 10 beats 2, and 01.01.03
    // reads as 1.1.3. A field with a leading letter or a sign reads as 0, so v2.0.0 and 1.1.-3 are
    // not newer, while 2.0-beta reads its 2. A field longer than 64 bits still counts as newer.
    for (const auto& c : { Case { "1.1.10", true }, Case { "1.2", true }, Case { "1.1.2.5", false },
                           Case { "2.0-beta", true }, Case { "", false }, Case { "1.1.2", false },
                           Case { "1.1.4294967298", true }, Case { "1.1.1", false }, Case { "1.0.99", false },
                           Case { "01.01.03", true }, Case { "v2.0.0", false }, Case { "1.1.-3", false },
                           Case { "1.1.99999999999999999999999", true } })
        EXPECT_EQ(isNewerVersion(c.version, "1.1.2"), c.newer) << c.version;
}

TEST(UpdateVersions, ReadEachFieldsLeadingDigitsWithoutWrapping)
{
    // versionFieldValue reads only a field's leading digits, so 12rc3 gives 12. A field with no
    // leading digit, such as an empty one or one starting with a sign, gives 0.
    EXPECT_EQ(versionFieldValue("4294967298"), 4294967298LL);
    EXPECT_EQ(versionFieldValue("0-beta"), 0);
    EXPECT_EQ(versionFieldValue("12rc3"), 12);
    EXPECT_EQ(versionFieldValue(""), 0);
    EXPECT_EQ(versionFieldValue("-5"), 0);
    // Far too many digits stay the largest value instead of wrapping round to a small one.
    EXPECT_EQ(versionFieldValue("99999999999999999999999999"), 999'999'999'999'999'999LL);
    // Because of the cap, a 20-digit field still compares above 2, and 2 stays below it.
    EXPECT_TRUE(isNewerVersion("1.1.18446744073709551618", "1.1.2"));
    EXPECT_FALSE(isNewerVersion("1.1.2", "1.1.18446744073709551618"));
}

TEST(UpdateDue, AsksEverySixHoursWhenForcedWhenNewerIsStoredAndAfterTheClockWentBack)
{
    struct Case
    {
        const char* what;
        bool force, storedNewer;
        juce::int64 last;
        bool due;
    };
    // A check is due when forced, when the stored reply names a newer version, after a gap of 6
    // hours or more, when no check was ever made (last 0), or when the last check lies after now.
    // Exactly 6 h is due; 1 ms less is not.
    for (const auto& c : { Case { "6 h less 1 ms", false, false, now - 6 * hour + 1, false },
                           Case { "6 h", false, false, now - 6 * hour, true },
                           Case { "a minute", false, false, now - 60000, false },
                           Case { "never", false, false, 0, true },
                           Case { "a stored newer reply", false, true, now - 60000, true },
                           Case { "forced", true, false, now, true },
                           Case { "a last check in the future", false, false, now + hour, true },
                           Case { "just now", false, false, now, false },
                           // So long ago that now minus it is beyond 64 bits.
                           Case { "ages ago", false, false, -9223000000000000000LL, true },
                           Case { "the earliest time", false, false, std::numeric_limits<juce::int64>::min(), true } })
        EXPECT_EQ(isUpdateCheckDue(c.force, c.storedNewer, now, c.last), c.due) << c.what;
}

TEST(UpdateDue, BeginningACheckWritesTheTimeOrHandsBackTheStoredReply)
{
    juce::PropertySet prefs;
    // updateJson keeps the last stored reply, and lastUpdateCheck keeps the time of the last
    // request as a decimal string.
    prefs.setValue("updateJson", R"({"ok": true, "version": "1.1.2"})");

    prefs.setValue("lastUpdateCheck", juce::String(now - 6 * hour + 1));
    // 1 ms short of 6 hours there is no request: the stored reply comes back to be applied, and
    // the stored time is left unchanged.
    auto start = beginUpdateCheck(false, now, prefs);
    EXPECT_FALSE(start.sendRequest);
    EXPECT_EQ(start.storedReply["version"].toString(), "1.1.2");
    EXPECT_EQ(prefs.getValue("lastUpdateCheck"), juce::String(now - 6 * hour + 1));

    prefs.setValue("lastUpdateCheck", juce::String(now - 6 * hour));
    start = beginUpdateCheck(false, now, prefs);
    // At 6 hours a request is due, and beginUpdateCheck writes now as the new last-check time.
    EXPECT_TRUE(start.sendRequest);
    EXPECT_EQ(prefs.getValue("lastUpdateCheck"), juce::String(now));

    // Within the six hours, a stored reply that names a newer version asks again.
    prefs.setValue("updateJson", R"({"ok": false, "version": "1.2.0"})");
    // The stored reply has ok false and still triggers the request, and the new time is written.
    EXPECT_TRUE(beginUpdateCheck(false, now + 1000, prefs).sendRequest);
    EXPECT_EQ(prefs.getValue("lastUpdateCheck"), juce::String(now + 1000));

    // Times that no 64-bit integer holds count as never checked.
    for (const char* text : { "-9223372036854775808", "-9223372036854775809", "99999999999999999999",
                              "-27670116110564327424" })
    {
        // A fresh PropertySet per text keeps one case's written time from feeding the next.
        juce::PropertySet outside;
        outside.setValue("updateJson", R"({"ok": true, "version": "1.1.2"})");
        outside.setValue("lastUpdateCheck", text);
        EXPECT_TRUE(beginUpdateCheck(false, now, outside).sendRequest) << text;
        EXPECT_EQ(outside.getValue("lastUpdateCheck"), juce::String(now)) << text;
    }

    // Unreadable memory counts as never checked.
    juce::PropertySet garbled;
    garbled.setValue("lastUpdateCheck", "soon");
    garbled.setValue("updateJson", "{not json");
    start = beginUpdateCheck(false, now, garbled);
    // Neither the non-numeric time nor the broken JSON stops a request.
    EXPECT_TRUE(start.sendRequest);
}

TEST(UpdateReplies, OnlyJsonObjectsAreStoredUnchanged)
{
    juce::PropertySet prefs;
    // A body with CRLF, an escaped newline and a trailing newline is stored character for
    // character, not rewritten from the parsed value.
    const juce::String body = "{\"ok\": true,\r\n \"version\": \"1.2.0\", \"notes\": \"a\\nb\"}\n";
    EXPECT_TRUE(isJsonObject(storeUpdateReply(body, prefs)));
    EXPECT_EQ(prefs.getValue("updateJson"), body);

    // Arrays, bare strings, HTML, empty text and cut-off JSON are not objects, so none of them
    // replaces the stored body.
    for (const char* other : { "[1, 2]", "\"text\"", "<html>500</html>", "", "{\"ok\": tru" })
    {
        EXPECT_FALSE(isJsonObject(storeUpdateReply(other, prefs))) << other;
        EXPECT_EQ(prefs.getValue("updateJson"), body) << other;
    }
}

TEST(UpdateReplies, NumbersThatWouldOverflowTheParserAreRefused)
{
    juce::PropertySet prefs;
    for (const char* reply : { "{\"ok\": true, \"version\": \"1.2.0\", \"build\": 12345678901234567890}",
                               "{\"ok\": true, \"version\": \"1.2.0\", \"size\": 1e12345678901}" })
    {
        SCOPED_TRACE(reply);
        // An integer or an exponent too large for the parser makes parseUpdateJson return void,
        // and storeUpdateReply stores nothing.
        EXPECT_TRUE(parseUpdateJson(reply).isVoid());
        EXPECT_TRUE(storeUpdateReply(reply, prefs).isVoid());
        EXPECT_FALSE(prefs.containsKey("updateJson"));
    }
    // A stored reply holding one is not applied again.
    prefs.setValue("updateJson", "{\"ok\": true, \"version\": \"1.1.2\", \"build\": 12345678901234567890}");
    prefs.setValue("lastUpdateCheck", "1000");
    // The times 1000 and 2000 lie 1000 ms apart, well within six hours, so the stored reply would
    // come back if it were accepted; it comes back void.
    EXPECT_TRUE(beginUpdateCheck(false, 2000, prefs).storedReply.isVoid());
}

TEST(UpdateReplies, DeeplyNestedTextIsRefusedBeforeTheParserRecursesThroughIt)
{
    // 64 KiB of opening brackets: the framework's parser would take one stack frame each.
    EXPECT_TRUE(parseUpdateJson(juce::String::repeatedString("[", 65536)).isVoid());
    // 13000 nested single-key objects are refused as well.
    EXPECT_TRUE(parseUpdateJson(juce::String::repeatedString("{\"a\":", 13000)).isVoid());
    // Exactly maxJsonDepth nested arrays still parse, so that depth is allowed.
    const auto allowed = juce::String::repeatedString("[", maxJsonDepth) + juce::String::repeatedString("]", maxJsonDepth);
    EXPECT_TRUE(parseUpdateJson(allowed).isArray());
    // Brackets inside strings are text, not nesting.
    const auto quoted = "{\"notes\": \"" + juce::String::repeatedString("[{", 5000) + "\"}";
    EXPECT_TRUE(isJsonObject(parseUpdateJson(quoted)));

    // The parser takes single-quoted strings too: a double quote inside one opens no string,
    // and the brackets after it nest.
    juce::PropertySet prefs;
    // Both texts nest 100000 arrays; the first places them after a single-quoted string holding a
    // double quote.
    const auto levels = 100000;
    for (const auto& deep : { "{\"a\": ['\"', " + juce::String::repeatedString("[", levels) + juce::String::repeatedString("]", levels) + "]}",
                              "{\"a\": " + juce::String::repeatedString("[", levels) + juce::String::repeatedString("]", levels) + "}" })
    {
        EXPECT_TRUE(parseUpdateJson(deep).isVoid());
        EXPECT_TRUE(storeUpdateReply(deep, prefs).isVoid());
        // A refused reply leaves no updateJson key.
        EXPECT_FALSE(prefs.containsKey("updateJson"));
    }
}

TEST(UpdateReplies, ApplyingReplies)
{
    struct Case
    {
        const char* what;
        const char* reply;
        const char* skip;
        bool applied, available;
        const char* notice;
    };
    for (const auto& c : {
             // applied is empty unless the reply is an object with ok true. updateAvailable needs
             // a version newer than 1.1.2 that differs from skipVersion, so skipping 1.2.0 does
             // not hide 1.2.1. The notice names the version only when an update is available.
             Case { "ok", R"({"ok": true, "version": "1.2.0"})", "", true, true, "ZIVU 1.2.0 is available, click UPDATE" },
             Case { "no ok", R"({"version": "1.2.0"})", "", false, false, "" },
             Case { "ok false", R"({"ok": false, "version": "1.2.0"})", "", false, false, "" },
             Case { "not an object", R"(["ok"])", "", false, false, "" },
             Case { "ours", R"({"ok": true, "version": "1.1.2"})", "", true, false, "" },
             Case { "older", R"({"ok": true, "version": "1.0.9"})", "", true, false, "" },
             Case { "no version", R"({"ok": true})", "", true, false, "" },
             Case { "skipped", R"({"ok": true, "version": "1.2.0"})", "1.2.0", true, false, "" },
             Case { "later after a skip", R"({"ok": true, "version": "1.2.1"})", "1.2.0", true, true,
                    "ZIVU 1.2.1 is available, click UPDATE" },
         })
    {
        SCOPED_TRACE(c.what);
        // Fresh prefs per case keep noticed flags and skips from carrying over; an empty
        // skipVersion skips nothing.
        juce::PropertySet prefs;
        prefs.setValue("skipVersion", c.skip);
        const auto applied = applyUpdateReply(json(c.reply), prefs);
        ASSERT_EQ(applied.has_value(), c.applied);
        if (! applied)
            continue;
        EXPECT_EQ(applied->info.updateAvailable, c.available);
        EXPECT_EQ(applied->notice, juce::String(c.notice));
    }
}

TEST(UpdateReplies, TheNoticeComesOncePerVersion)
{
    juce::PropertySet prefs;
    const auto reply = json(R"({"ok": true, "version": "1.2.0", "mac_url": "m", "win_url": "w", "page": "p",
                                "notes": "one\ntwo"})");
    // The first apply returns the notice and sets noticed_1.2.0 to true. mac_url, win_url, page
    // and notes are copied into info, with the notes' newline kept.
    auto first = applyUpdateReply(reply, prefs);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->notice, "ZIVU 1.2.0 is available, click UPDATE");
    EXPECT_TRUE(prefs.getBoolValue("noticed_1.2.0"));
    EXPECT_EQ(first->info.macUrl, "m");
    EXPECT_EQ(first->info.winUrl, "w");
    EXPECT_EQ(first->info.page, "p");
    EXPECT_EQ(first->info.notes, "one\ntwo");

    // Applying the same reply again still reports the update, but with an empty notice, since
    // noticed_1.2.0 is set.
    const auto again = applyUpdateReply(reply, prefs);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->info.updateAvailable);
    EXPECT_TRUE(again->notice.isEmpty());

    // A newer version has its own flag, so its notice comes once as well.
    const auto next = applyUpdateReply(json(R"({"ok": true, "version": "1.3.0"})"), prefs);
    EXPECT_EQ(next->notice, "ZIVU 1.3.0 is available, click UPDATE");
}

TEST(UpdateReplies, TheAboutPanelsWordForTheCheck)
{
    UpdateInfo info;
    // A default UpdateInfo has an empty version.
    EXPECT_EQ(updateStatusText(info), "not checked yet");
    info.version = "1.1.2";
    EXPECT_EQ(updateStatusText(info), "up to date");
    info.version = "1.2.0"; // newer, but skipped
    EXPECT_EQ(updateStatusText(info), "up to date");
    // Only updateAvailable makes the text name the version.
    info.updateAvailable = true;
    EXPECT_EQ(updateStatusText(info), "1.2.0 available");
}

TEST(UpdateMenu, NotesDownloadsAndSkip)
{
    using Kind = UpdateMenuItem::Kind;
    UpdateInfo info;
    info.version = "1.2.0";
    // The notes are split into lines, each trimmed, with blank lines dropped, which leaves two
    // note items.
    info.notes = "Faster meters\n   \n  A new palette  ";
    info.macUrl = "https://www.quillfen.com/zivu.dmg";
    const auto items = updateMenuItems(info);
    // Nine items: the header, two notes, a separator, two downloads, the notes-page entry, a
    // separator and the skip entry.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].kind, Kind::header);
    EXPECT_EQ(items[0].text, "ZIVU 1.2.0 IS AVAILABLE  (YOU HAVE 1.1.2)");
    EXPECT_EQ(items[1].kind, Kind::note);
    EXPECT_EQ(items[1].text, "Faster meters");
    // Every note uses id 99 and is disabled.
    EXPECT_EQ(items[1].id, 99);
    EXPECT_FALSE(items[1].enabled);
    EXPECT_EQ(items[2].text, "A new palette");
    EXPECT_EQ(items[3].kind, Kind::separator);
    EXPECT_EQ(items[4].text, "Download for Windows");
    EXPECT_EQ(items[4].id, 2);
    // Windows is disabled because winUrl is empty, while macOS is enabled by its URL. The ids are
    // 1 for macOS, 2 for Windows, 3 for the notes page and 4 for skip.
    EXPECT_FALSE(items[4].enabled);
    EXPECT_EQ(items[5].text, "Download for macOS");
    EXPECT_EQ(items[5].id, 1);
    EXPECT_TRUE(items[5].enabled);
    EXPECT_EQ(items[6].text, "What is new");
    EXPECT_EQ(items[6].id, 3);
    // The notes-page entry is enabled even though info.page was never set.
    EXPECT_TRUE(items[6].enabled);
    EXPECT_EQ(items[7].kind, Kind::separator);
    EXPECT_EQ(items[8].text, "Skip this version");
    EXPECT_EQ(items[8].id, 4);

    // Without notes there is neither a note nor the separator after them.
    info.notes = {};
    const auto bare = updateMenuItems(info);
    // Without notes: the header, Windows, macOS, the notes page, a separator and skip.
    ASSERT_EQ(bare.size(), 6u);
    EXPECT_EQ(bare[1].text, "Download for Windows");
}

TEST(UpdateBaseAddress, AcceptsOnlyHttpsOrATestServerOfThisMachine)
{
    struct Case
    {
        const char* text;
        const char* origin; // empty: disabled
    };
    for (const auto& c : { Case { "https://www.quillfen.com", "https://www.quillfen.com" },
                           Case { "https://WWW.Quillfen.com:8443", "https://www.quillfen.com:8443" },
                           Case { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
                           Case { "http://localhost:5", "http://localhost:5" },
                           Case { "off", "" }, Case { "", "" }, Case { "OFF", "" },
                           Case { "http://www.quillfen.com", "" }, Case { "http://127.0.0.1", "" },
                           Case { "https://www.quillfen.com/", "" }, Case { "https://www.quillfen.com/x", "" },
                           Case { "https://a@www.quillfen.com", "" }, Case { "https://www.quillfen.com:0", "" },
                           Case { "https://www.quillfen.com:65536", "" }, Case { "ftp://www.quillfen.com", "" },
                           Case { "https://", "" }, Case { "https://-x.com", "" }, Case { "https://a..b", "" },
                           Case { " https://www.quillfen.com", "" }, Case { "https://www.quillfen.com\n", "" },
                           Case { "https://$(touch x)", "" } })
    {
        const auto base = parseUpdateBase(c.text);
        EXPECT_EQ(base.origin(), juce::String(c.origin)) << c.text;
        EXPECT_EQ(base.enabled, juce::String(c.origin).isNotEmpty()) << c.text;
    }
    // defaultUpdateBaseText is the text behind the default site; the next test parses the same
    // text as an enabled base.
    EXPECT_EQ(defaultUpdateBaseText(), "https://www.quillfen.com");
}

TEST(UpdateBaseAddress, TheRequestAndTheProductPage)
{
    const auto base = parseUpdateBase("https://www.quillfen.com");
    // The request URL puts a fixed path and query under the base's origin; the query names the
    // product, the running version 1.1.2 and the os.
    EXPECT_EQ(updateRequestUrl(base).toString(true),
              "https://www.quillfen.com/wp-json/qlf/v1/plugin/version?product=zivu&v=1.1.2&os=linux");
    EXPECT_EQ(productPageUrl(base), "https://www.quillfen.com/plugins/zivu/");
    EXPECT_EQ(productPageUrl(parseUpdateBase("http://127.0.0.1:4000")), "http://127.0.0.1:4000/plugins/zivu/");
    // A disabled base has no product page.
    EXPECT_TRUE(productPageUrl(parseUpdateBase("off")).isEmpty());
}

// The site whose pages open: the check's own base while it is on, the maker's with it off.
TEST(UpdateBaseAddress, TheMakersSiteOutlivesTheCheck)
{
    // The variable's earlier value is saved so that the setenv calls in the loop can be undone
    // after it, by restoring the value or unsetting the variable.
    const std::string before = std::getenv("ZIVU_UPDATE_BASE") != nullptr ? std::getenv("ZIVU_UPDATE_BASE") : "";
    const bool wasSet = std::getenv("ZIVU_UPDATE_BASE") != nullptr;
    for (const auto& [setting, origin] : { std::pair { "off", "https://www.quillfen.com" },
                                           std::pair { "", "https://www.quillfen.com" },
                                           std::pair { "http://127.0.0.1:4000", "http://127.0.0.1:4000" },
                                           std::pair { "https://mirror.example.org", "https://mirror.example.org" } })
    {
        ::setenv("ZIVU_UPDATE_BASE", setting, 1);
        const auto site = makerSiteBase();
        // makerSiteBase is enabled even when the setting is off or empty, and then falls back to
        // the default site. An accepted base in the variable replaces that default.
        EXPECT_TRUE(site.enabled) << setting;
        EXPECT_EQ(site.origin(), juce::String(origin)) << setting;
        EXPECT_EQ(productPageUrl(site), juce::String(origin) + "/plugins/zivu/") << setting;
    }
    if (wasSet)
        ::setenv("ZIVU_UPDATE_BASE", before.c_str(), 1);
    else
        ::unsetenv("ZIVU_UPDATE_BASE");
}

TEST(UpdateLinks, OnlyPlainLinksToTheMakersSiteMayOpen)
{
    const auto site = parseUpdateBase("https://www.quillfen.com");
    const auto test = parseUpdateBase("http://127.0.0.1:4000");
    struct Case
    {
        const char* link;
        bool onSite, onTest;
    };
    // A link opens only when its scheme, host (case ignored) and port match the base, with 443
    // standing for https's default; paths, queries and fragments are allowed. Refused are other
    // ports or schemes, other hosts, hosts that only begin with the site's name, user info, bare
    // paths, file links, a leading dash, and paths holding whitespace, quotes, backticks,
    // backslashes or shell-like text.
    for (const auto& c : { Case { "https://www.quillfen.com/plugins/zivu/", true, false },
                           Case { "https://WWW.QUILLFEN.COM/zivu-1.2.0.dmg?from=app&os=mac#top", true, false },
                           Case { "https://www.quillfen.com", true, false },
                           Case { "https://www.quillfen.com:443/x", true, false },
                           Case { "http://127.0.0.1:4000/notes/1.2.0", false, true },
                           // The same host on another port or scheme is another site.
                           Case { "https://127.0.0.1:4000/notes", false, false },
                           Case { "http://127.0.0.1:4001/notes", false, false },
                           Case { "http://127.0.0.1/notes", false, false },
                           Case { "http://localhost:4000/notes", false, false },
                           Case { "https://www.quillfen.com:8443/x", false, false },
                           Case { "https://www.quillfen.com:80/x", false, false },
                           Case { "http://www.quillfen.com:443/x", false, false },
                           Case { "https://evil/$(touch M)", false, false },
                           Case { "https://www.quillfen.com/$(touch M)", false, false },
                           Case { "/bin/true", false, false },
                           Case { "file:///etc/passwd", false, false },
                           Case { "https://evil.example.com/zivu", false, false },
                           Case { "https://www.quillfen.com.evil.example/x", false, false },
                           Case { "https://www.quillfen.com@evil.example/x", false, false },
                           Case { "http://www.quillfen.com/x", false, false },
                           Case { "https://www.quillfen.com/a b", false, false },
                           Case { "https://www.quillfen.com/a\tb", false, false },
                           Case { "https://www.quillfen.com/a\nb", false, false },
                           Case { "https://www.quillfen.com/'x'", false, false },
                           Case { "https://www.quillfen.com/\"x\"", false, false },
                           Case { "https://www.quillfen.com/`id`", false, false },
                           Case { "https://www.quillfen.com/a\\b", false, false },
                           Case { "-https://www.quillfen.com/", false, false },
                           Case { "", false, false } })
    {
        EXPECT_EQ(isOpenableLink(c.link, site), c.onSite) << c.link;
        EXPECT_EQ(isOpenableLink(c.link, test), c.onTest) << c.link;
    }
    // A disabled base lets no link open.
    EXPECT_FALSE(isOpenableLink("https://www.quillfen.com/plugins/zivu/", parseUpdateBase("off")));
    // A non-ASCII character in the path is refused as well.
    EXPECT_FALSE(isOpenableLink(juce::String::fromUTF8("https://www.quillfen.com/a\xc2\x85" "b"), site));
}

TEST(UpdateRedirects, OnlyRedirectsThatStayOnTheAskedOriginAreFollowed)
{
    const juce::String site = "https://www.quillfen.com/wp-json/qlf/v1/plugin/version?product=zivu&v=1.1.2";
    const juce::String test = "http://127.0.0.1:4000/wp-json/qlf/v1/plugin/version?product=zivu";
    struct Case
    {
        const juce::String& from;
        const char* location;
        const char* target; // empty: not followed
    };
    // A location starting with a single slash resolves against the asked origin. An absolute
    // location must match scheme, host and port (443 implied for https), and is then returned as
    // written, upper case kept. Protocol-relative, bare relative, empty, other-origin and
    // unsafe-character locations give empty text.
    for (const auto& c : { Case { site, "/wp-json/qlf/v2/version", "https://www.quillfen.com/wp-json/qlf/v2/version" },
                           Case { site, "https://www.quillfen.com/x?y=1", "https://www.quillfen.com/x?y=1" },
                           Case { site, "https://WWW.QUILLFEN.COM:443/x", "https://WWW.QUILLFEN.COM:443/x" },
                           Case { site, "https://www.quillfen.com:8443/x", "" },
                           Case { site, "http://www.quillfen.com/x", "" },
                           Case { site, "http://www.quillfen.com:443/x", "" },
                           Case { site, "https://evil.example/x", "" },
                           Case { site, "//evil.example/x", "" },
                           Case { site, "https://www.quillfen.com@evil.example/", "" },
                           Case { site, "https://www.quillfen.com.evil.example/", "" },
                           Case { site, "ftp://www.quillfen.com/", "" },
                           Case { site, "file:///etc/passwd", "" },
                           Case { site, "version2", "" },
                           Case { site, "", "" },
                           Case { site, "/a b", "" },
                           Case { site, "/$(touch x)", "" },
                           Case { test, "/next", "http://127.0.0.1:4000/next" },
                           Case { test, "http://127.0.0.1:4000/next", "http://127.0.0.1:4000/next" },
                           Case { test, "http://127.0.0.1:4001/next", "" },
                           Case { test, "http://127.0.0.1/next", "" },
                           Case { test, "https://127.0.0.1:4000/next", "" },
                           Case { test, "http://localhost:4000/next", "" } })
        EXPECT_EQ(redirectTarget(c.from, c.location), juce::String(c.target)) << c.from << " -> " << c.location;
}

TEST(UpdateRequests, OnlyAWholeStatus200ReplyOfAtMost64KiBCounts)
{
    struct Case
    {
        int status;
        juce::int64 declared, read;
        bool whole, counts;
    };
    // A reply counts only with status 200, the whole body read, at most 65536 bytes read, and a
    // declared length of −1 (unknown) or one equal to what was read. 65537 bytes fail whether
    // declared or not, 60 bytes read of a declared 120 fail, and any status other than 200, even
    // 201, fails.
    for (const auto& c : { Case { 200, 120, 120, true, true }, Case { 200, -1, 120, true, true },
                           Case { 200, 65536, 65536, true, true }, Case { 200, -1, 65537, true, false },
                           Case { 200, 65537, 65537, true, false }, Case { 404, 120, 120, true, false },
                           Case { 500, 120, 120, true, false }, Case { 201, 120, 120, true, false },
                           Case { 200, 120, 60, true, false }, Case { 200, -1, 120, false, false } })
        EXPECT_EQ(isAcceptableUpdateReply(c.status, c.declared, c.read, c.whole), c.counts)
            << c.status << " " << c.declared << " " << c.read << " " << c.whole;
}
