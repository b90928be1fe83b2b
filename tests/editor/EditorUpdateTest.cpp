// The update check from the editor's side, against a local stand-in for the maker's site:
// what a reply shows and stores, the UPDATE menu's results, the about panel, and the one
// owner of the request thread (cancel, deadline, editors closing).
#include "EditorWindow.h"
#include "FakeBrowser.h"
#include "LocalUpdateServer.h"
#include "MessageThread.h"
#include "ThreadCount.h"

#include "editor/AppPrefs.h"
#include "editor/update/AboutPanel.h"
#include "editor/update/UpdateBase.h"
#include "editor/update/UpdateCheck.h"
#include "editor/update/UpdateRequestOwner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>

namespace zivu::guitest
{
namespace
{
// ZIVU_UPDATE_BASE for the object's life; the tests otherwise run with it "off".
struct UpdateBaseSetting
{
    // The third argument 1 overwrites any value already set, so a base left by the runner's
    // environment or an earlier object never wins.
    explicit UpdateBaseSetting(const juce::String& value) { ::setenv("ZIVU_UPDATE_BASE", value.toRawUTF8(), 1); }
    // The destructor writes "off" rather than unsetting the variable, so tests after this one run
    // with the check off, not with whatever base an unset variable would mean.
    ~UpdateBaseSetting() { ::setenv("ZIVU_UPDATE_BASE", "off", 1); }
};

// A clean memory of the check: never asked, nothing stored, skipped or announced.
void forgetUpdates()
{
    // Runs on the message thread, like every other use of appPrefs in these tests.
    onMessageThread([] {
        auto& prefs = appPrefs();
        // A copy: removing a value changes the list of keys.
        const auto keys = prefs.getAllProperties().getAllKeys();
        // Each key with the prefix "noticed_" is a per-version announcement flag, such as
        // "noticed_1.2.0" checked below. Left over from an earlier test, it would silence the
        // message a test expects to see.
        for (const auto& key : keys)
            if (key.startsWith("noticed_"))
                prefs.removeValue(key);
        // These are the time of the last check, the stored reply and the skipped version. Clearing
        // them all makes the next editor behave as if it had never asked.
        for (const char* key : { "lastUpdateCheck", "updateJson", "skipVersion" })
            prefs.removeValue(key);
        // Written to the file now, so prefsValueOnDisk cannot read a value an earlier test left
        // there.
        prefs.saveIfNeeded();
    });
}

// Stores the present time in milliseconds as a string. A new editor then makes no request of its
// own when it opens (the About test asserts none within 500 ms), so the test feeds replies only
// through apply.
void checkedJustNow()
{
    onMessageThread([] { appPrefs().setValue("lastUpdateCheck", juce::String(juce::Time::currentTimeMillis())); });
}

// Parses a body into the var that apply takes. A body that is not JSON gives a void var.
juce::var reply(const juce::String& body)
{
    return juce::JSON::parse(body);
}

// Searches depth first: a child's own children before its later siblings. It returns the first
// match in that order, or nullptr when nothing matches. The About panel and its call-out box are
// nested, so they need this rather than a direct child lookup.
template <typename T>
T* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (auto* deeper = findChild<T>(*child))
            return deeper;
    }
    return nullptr;
}

// Runs act on the About panel in one step of the message thread, so that the panel cannot go
// between being found and being used. The framework closes a call-out panel when it finds,
// even for a moment, that the process has no focused window (a busy display hands the focus
// round late): the panel is then opened again. Buttons are clicked within the step through
// their onClick (triggerClick posts the click, which a panel closed meanwhile never gets).
bool actOnAboutPanel(EditorWindow& w, const std::function<void(AboutPanel&)>& act)
{
    // Each try that finds no panel asks for it again and returns false, so waitUntil tries again.
    // The panel is only acted on in a try that has just found it.
    return waitUntil([&] {
        auto* panel = findChild<AboutPanel>(w.editor());
        if (panel == nullptr)
        {
            w.editor().updates().showAbout(w.editor().topBar().helpButton);
            return false;
        }
        // Returning true ends the wait, so act runs exactly once, and only if a panel turns up
        // before waitUntil gives up.
        act(*panel);
        return true;
    });
}

// Aims the request at the server's base directly, without the environment variable, for tests that
// drive UpdateRequestOwner on its own. The default 15000 ms deadline is long enough that only the
// deadline test, with 600 ms, reaches its deadline.
UpdateRequest requestTo(const LocalUpdateServer& server, int deadlineMs = 15000)
{
    UpdateRequest request;
    request.url = updateRequestUrl(parseUpdateBase(server.base()));
    request.deadlineMs = deadlineMs;
    return request;
}

// Fetches through the owner on the message thread; counts the replies handed back.
struct Fetch
{
    // The callback captures this, so the Fetch must outlive any reply. Each test that uses one
    // cancels the owner, or waits until it is idle, before the Fetch goes out of scope.
    void start(const UpdateRequest& request)
    {
        onMessageThread([this, request] {
            UpdateRequestOwner::instance().fetch(request, [this](const juce::String& body) {
                ++replies;
                lastBody = body;
            });
        });
    }
    // Atomic because the test thread polls it in waitUntil while the reply callback increments it.
    // lastBody is plain and is read only after replies shows that a reply came.
    std::atomic<int> replies { 0 };
    juce::String lastBody;
};

// True when the shared owner has no request in flight. The deadline test passes this function to
// waitUntil directly.
bool idle()
{
    return ! UpdateRequestOwner::instance().busy();
}
} // namespace

// The first editor fetches 1.2.0, shows UPDATE and the message, and stores the body and the
// noticed flag. The second editor asks again, because the stored version is newer, but the kept
// flag leaves its message empty.
TEST(EditorUpdateCheck, ANewerVersionIsStoredAnnouncedOnceAndShowsUpdate)
{
    // The notes hold an escaped newline and the fields are joined by a real CR LF, so the equality
    // checks below prove the body is stored byte for byte, line ends included.
    const auto body = updateReplyBody("1.2.0", "\"notes\": \"Faster meters\\nA new palette\",\r\n \"page\": \"\"");
    LocalUpdateServer server({ 200, body });
    ASSERT_TRUE(server.running());
    UpdateBaseSetting base(server.base());
    forgetUpdates();
    {
        EditorWindow w;
        ASSERT_TRUE(waitUntil([&] { return w.editor().updates().info().updateAvailable; }));
        onMessageThread([&] {
            EXPECT_TRUE(w.buttonVisible("UPDATE"));
            EXPECT_EQ(w.editor().topBar().messageText(), "ZIVU 1.2.0 is available, click UPDATE");
            EXPECT_EQ(appPrefs().getValue("updateJson"), body);
            EXPECT_TRUE(appPrefs().getBoolValue("noticed_1.2.0"));
        });
        // Stored at once, not only on the preferences' own timer.
        EXPECT_EQ(prefsValueOnDisk("updateJson"), body);
        EXPECT_EQ(server.count("request"), 1);
        const auto request = server.events("request")[0];
        // The query carries the product, the running version 1.1.2 (the one the About line shows)
        // and the OS.
        EXPECT_EQ(request["target"].toString(), "/wp-json/qlf/v1/plugin/version?product=zivu&v=1.1.2&os=linux");
    }
    // The stored reply names a newer version, so the next editor asks again, and says
    // nothing this time.
    EditorWindow w;
    // Waits for this editor's own request first; the empty message is read only once the update
    // shows as available.
    ASSERT_TRUE(waitUntil([&] { return server.count("request") == 2; }));
    ASSERT_TRUE(waitUntil([&] { return w.editor().updates().info().updateAvailable; }));
    onMessageThread([&] { EXPECT_TRUE(w.editor().topBar().messageText().isEmpty()); });
}

TEST(EditorUpdateCheck, AFailedOrRefusedReplyChangesNothing)
{
    struct Case
    {
        const char* what;
        LocalUpdateServer::Reply reply;
    };
    const auto newer = updateReplyBody("1.2.0");
    // 70000 notes characters push the body past 64 KiB. The two cases differ only in the reply's
    // third field, false in the one named for a reply without a length, so the size limit is
    // tested both ways.
    const auto padded = updateReplyBody("1.2.0", "\"notes\": \"" + juce::String::repeatedString("x", 70000) + "\"");
    for (const auto& c : { Case { "a server error", { 500, newer } }, Case { "not found", { 404, newer } },
                           Case { "over 64 KiB", { 200, padded } },
                           Case { "over 64 KiB without a length", { 200, padded, false } },
                           Case { "not JSON", { 200, "<html>hello</html>" } } })
    {
        SCOPED_TRACE(c.what);
        LocalUpdateServer server(c.reply);
        UpdateBaseSetting base(server.base());
        forgetUpdates();
        EditorWindow w;
        // Waits for the request and for the owner to go idle, then 300 ms more, so a late apply
        // would have shown before the checks.
        ASSERT_TRUE(waitUntil([&] { return server.count("request") == 1 && idle(); }));
        letRun(300);
        onMessageThread([&] {
            EXPECT_FALSE(w.editor().updates().info().updateAvailable);
            EXPECT_FALSE(w.buttonVisible("UPDATE"));
            EXPECT_FALSE(appPrefs().containsKey("updateJson"));
            // A failed request still counts as a check.
            EXPECT_TRUE(appPrefs().containsKey("lastUpdateCheck"));
        });
    }
}

TEST(EditorUpdateCheck, ARedirectAwayFromTheSiteIsNotFollowed)
{
    // Another server on this machine, on another port, with a reply that would show UPDATE.
    LocalUpdateServer elsewhere({ 200, updateReplyBody("1.2.0") });
    // This server answers 302 with a Location on the other server's port. That server's reply
    // would offer 1.2.0 if it were fetched.
    LocalUpdateServer server({ 302, {}, true, 0, elsewhere.base() + "/wp-json/qlf/v1/plugin/version" });
    ASSERT_TRUE(server.running() && elsewhere.running());
    UpdateBaseSetting base(server.base());
    forgetUpdates();
    EditorWindow w;
    ASSERT_TRUE(waitUntil([&] { return server.count("request") == 1 && idle(); }));
    letRun(300);
    // A count of zero proves the redirect was never requested at all, not merely that its reply
    // was ignored.
    EXPECT_EQ(elsewhere.count("request"), 0) << "the redirect was followed";
    onMessageThread([&] {
        EXPECT_FALSE(w.editor().updates().info().updateAvailable);
        EXPECT_FALSE(w.buttonVisible("UPDATE"));
        EXPECT_FALSE(appPrefs().containsKey("updateJson"));
    });
}

TEST(EditorUpdateCheck, TheMenuOpensOnlyLinksToTheMakersSite)
{
    FakeBrowser browser;
    UpdateBaseSetting base("http://127.0.0.1:4000");
    forgetUpdates();
    checkedJustNow();
    EditorWindow w;
    onMessageThread([&] {
        w.editor().updates().apply(reply(updateReplyBody("1.2.0", R"j("page": "https://evil/$(touch M)",
            "mac_url": "/bin/true", "win_url": "file:///etc/passwd")j")));
        // Menu ids 1 to 3 each try to open one of the offered links. The message is cleared before
        // each call, so the refusal checked comes from this call and not from the last one.
        for (int id : { 1, 2, 3 })
        {
            w.editor().topBar().showMessage({}, 1);
            w.editor().updates().onMenuResult(id);
            EXPECT_EQ(w.editor().topBar().messageText(), "unsafe link refused") << id;
        }
        // The site's host on another port or scheme is another site.
        w.editor().updates().apply(reply(updateReplyBody("1.2.0", R"j("page": "http://127.0.0.1:4001/notes",
            "mac_url": "https://127.0.0.1:4000/zivu.dmg", "win_url": "http://127.0.0.1/zivu.exe")j")));
        // Same loop with the site's own host but a different port, a different scheme, or no port.
        // Each must be refused, like a foreign host.
        for (int id : { 1, 2, 3 })
        {
            w.editor().topBar().showMessage({}, 1);
            w.editor().updates().onMenuResult(id);
            EXPECT_EQ(w.editor().topBar().messageText(), "unsafe link refused") << id;
        }
        // A page on another host and a win_url on the site whose name has a space. The expected
        // browser list at the end holds neither link.
        w.editor().updates().apply(reply(updateReplyBody("1.2.0", R"j("page": "https://evil.example.com/zivu",
            "win_url": "http://127.0.0.1:4000/zivu 1.2.0.deb")j")));
        w.editor().updates().onMenuResult(3);
        w.editor().updates().onMenuResult(2);
        // Dismissed menus and note lines do nothing.
        w.editor().updates().onMenuResult(0);
        // Id 0 stands for a dismissed menu and 99 for a note line; neither may open anything or
        // change the message.
        w.editor().updates().onMenuResult(99);

        // Both links share the scheme, host and port of the base, so ids 3 and 2 open them. Id 2
        // also leaves the installer message.
        w.editor().updates().apply(reply(updateReplyBody("1.2.0", R"j("page": "http://127.0.0.1:4000/notes?v=1.2.0&os=linux",
            "win_url": "http://127.0.0.1:4000/zivu-1.2.0.exe")j")));
        w.editor().updates().onMenuResult(3);
        w.editor().updates().onMenuResult(2);
        EXPECT_EQ(w.editor().topBar().messageText(), "installer downloading: quit ZIVU, run it, reopen");
        // "What is new" without a page opens the product page.
        w.editor().updates().apply(reply(updateReplyBody("1.2.0")));
        w.editor().updates().onMenuResult(3);
    });
    EXPECT_EQ(browser.runs(3), juce::StringArray({ "1 <http://127.0.0.1:4000/notes?v=1.2.0&os=linux>",
                                                   "1 <http://127.0.0.1:4000/plugins/zivu/>",
                                                   "1 <http://127.0.0.1:4000/zivu-1.2.0.exe>" }));
}

TEST(EditorUpdateCheck, SkippingHidesUpdateUntilALaterVersion)
{
    UpdateBaseSetting base("http://127.0.0.1:4000");
    forgetUpdates();
    checkedJustNow();
    EditorWindow w;
    onMessageThread([&] {
        w.editor().updates().apply(reply(updateReplyBody("1.2.0")));
        EXPECT_TRUE(w.buttonVisible("UPDATE"));
        // Id 4 skips the version now offered and stores it as skipVersion. UPDATE hides and
        // updateAvailable drops.
        w.editor().updates().onMenuResult(4);
        EXPECT_FALSE(w.buttonVisible("UPDATE"));
        EXPECT_FALSE(w.editor().updates().info().updateAvailable);
        // The same version offered again stays hidden; 1.2.1 is later, so it shows and is
        // announced.
        w.editor().updates().apply(reply(updateReplyBody("1.2.0")));
        EXPECT_FALSE(w.buttonVisible("UPDATE"));
        w.editor().updates().apply(reply(updateReplyBody("1.2.1")));
        EXPECT_TRUE(w.buttonVisible("UPDATE"));
        EXPECT_EQ(w.editor().topBar().messageText(), "ZIVU 1.2.1 is available, click UPDATE");
    });
    // Read from the file after the step ends, which proves the skip was saved at once.
    EXPECT_EQ(prefsValueOnDisk("skipVersion"), "1.2.0");
}

TEST(AboutPanel, TheVersionLineFollowsTheCheck)
{
    UpdateBaseSetting base("http://127.0.0.1:4000");
    forgetUpdates();
    checkedJustNow();
    EditorWindow w;
    // Each call opens the panel, reads the line and dismisses the box. The next call therefore
    // builds a fresh panel from the current status.
    const auto versionLine = [&] {
        return onMessageThreadResult([&] {
            w.editor().updates().showAbout(w.editor().topBar().helpButton);
            auto* panel = findChild<AboutPanel>(w.editor());
            if (panel == nullptr)
                return juce::String("no panel");
            EXPECT_EQ(panel->getLocalBounds(), juce::Rectangle<int>(0, 0, 460, 284));
            EXPECT_EQ(panel->checkForUpdatesButton().getBounds(), juce::Rectangle<int>(206, 242, 128, 26));
            EXPECT_EQ(panel->webPageButton().getBounds(), juce::Rectangle<int>(340, 242, 98, 26));
            // The web button's label is the host of the base, here 127.0.0.1.
            EXPECT_EQ(panel->webPageButton().getButtonText(), "127.0.0.1");
            // Index 3 of the body lines is the version line; its middle part follows the check's
            // status.
            const auto line = AboutPanel::bodyLines(panel->getStatus())[3];
            if (auto* box = findChild<juce::CallOutBox>(w.editor()))
                box->dismiss();
            return line;
        });
    };
    EXPECT_EQ(versionLine(), "Version 1.1.2   -   not checked yet   -   Quillfen");
    onMessageThread([&] { w.editor().updates().apply(reply(updateReplyBody("1.1.2"))); });
    letRun(200);
    EXPECT_EQ(versionLine(), "Version 1.1.2   -   up to date   -   Quillfen");
    onMessageThread([&] { w.editor().updates().apply(reply(updateReplyBody("1.2.0"))); });
    letRun(200);
    EXPECT_EQ(versionLine(), "Version 1.1.2   -   1.2.0 available   -   Quillfen");
    onMessageThread([&] { w.editor().updates().onMenuResult(4); });
    letRun(200);
    // After a skip the line reads up to date again, even though 1.2.0 was offered.
    EXPECT_EQ(versionLine(), "Version 1.1.2   -   up to date   -   Quillfen");
}

TEST(AboutPanel, CheckForUpdatesAsksOnceAndClosesTheBox)
{
    LocalUpdateServer server({ 200, updateReplyBody("1.1.2") });
    UpdateBaseSetting base(server.base());
    FakeBrowser browser;
    forgetUpdates();
    checkedJustNow();
    EditorWindow w;
    letRun(500);
    // checkedJustNow made the check recent, so 500 ms with a local server is ample time for any
    // opening request to have arrived.
    ASSERT_EQ(server.count("request"), 0) << "a check within six hours asked the server";
    // The web-page button opens the product page and leaves the panel open.
    ASSERT_TRUE(actOnAboutPanel(w, [](AboutPanel& panel) { panel.webPageButton().onClick(); }));
    EXPECT_EQ(browser.runs(1), juce::StringArray("1 <" + server.base() + "/plugins/zivu/>"));
    letRun(200);
    ASSERT_NE(onMessageThreadResult([&] { return findChild<AboutPanel>(w.editor()); }), nullptr);

    // The check button must close the box and send one request. Its reply, version 1.1.2, then
    // appears in the editor's info.
    ASSERT_TRUE(actOnAboutPanel(w, [](AboutPanel& panel) { panel.checkForUpdatesButton().onClick(); }));
    EXPECT_TRUE(waitUntil([&] { return findChild<juce::CallOutBox>(w.editor()) == nullptr; })) << "the box stayed open";
    ASSERT_TRUE(waitUntil([&] { return w.editor().updates().info().version == "1.1.2"; }));
    // 300 ms more, so a second request would have been counted.
    letRun(300);
    EXPECT_EQ(server.count("request"), 1);
}

// The check off asks nobody, but the web-page button still opens the maker's page.
TEST(AboutPanel, WithTheCheckOffTheWebButtonOpensTheMakersPage)
{
    UpdateBaseSetting base("off");
    FakeBrowser browser;
    EditorWindow w;
    ASSERT_TRUE(actOnAboutPanel(w, [](AboutPanel& panel) {
        auto& button = panel.webPageButton();
        // With the check off the button still shows a fixed site's name, stays enabled, and opens
        // that site's product page.
        EXPECT_EQ(button.getButtonText(), "www.quillfen.com");
        EXPECT_TRUE(button.isEnabled());
        button.onClick();
    }));
    EXPECT_EQ(browser.runs(1), juce::StringArray("1 <https://www.quillfen.com/plugins/zivu/>"));
    onMessageThread([&] {
        if (auto* box = findChild<juce::CallOutBox>(w.editor()))
            box->dismiss();
    });
}

// With the check off, CHECK FOR UPDATES closes the panel and says that the check is off; the
// window's own check at its opening says nothing.
TEST(AboutPanel, WithTheCheckOffCheckForUpdatesSaysSo)
{
    UpdateBaseSetting base("off");
    forgetUpdates();
    EditorWindow w;
    letRun(300);
    EXPECT_EQ(onMessageThreadResult([&] { return w.editor().topBar().messageText(); }), "");
    ASSERT_TRUE(actOnAboutPanel(w, [](AboutPanel& panel) { panel.checkForUpdatesButton().onClick(); }));
    EXPECT_TRUE(waitUntil([&] { return findChild<juce::CallOutBox>(w.editor()) == nullptr; })) << "the box stayed open";
    EXPECT_EQ(onMessageThreadResult([&] { return w.editor().topBar().messageText(); }), "the update check is off");
    // getValue on a missing key returns an empty string, so a check that is off stores no time.
    EXPECT_EQ(onMessageThreadResult([] { return appPrefs().getValue("lastUpdateCheck"); }), "")
        << "the check off counted as a check";
}

TEST(UpdateRequestOwner, HandsBackOneWholeReplyToEveryoneWhoAsked)
{
    const auto body = updateReplyBody("1.2.0", "\"notes\": \"" + juce::String::repeatedString("n", 900) + "\"");
    // The second fetch starts only after the first request has reached the server. The server
    // seeing a single request proves the owner attached the second caller to the running request.
    LocalUpdateServer server({ 200, body, true, 2000 });
    Fetch first, second;
    first.start(requestTo(server));
    ASSERT_TRUE(waitUntil([&] { return server.count("request") == 1; }));
    second.start(requestTo(server));
    ASSERT_TRUE(waitUntil([&] { return first.replies == 1 && second.replies == 1; }));
    EXPECT_EQ(first.lastBody, body);
    EXPECT_EQ(second.lastBody, body);
    EXPECT_EQ(server.count("request"), 1);
    onMessageThread([] { UpdateRequestOwner::instance().cancel(); });
    // After cancel, no thread named "zivu update" remains.
    EXPECT_EQ(threadCount("zivu update"), 0);
}

TEST(UpdateRequestOwner, ARequestPastItsDeadlineIsCutOff)
{
    // Fast enough that the connection's own low-speed limit never ends it.
    LocalUpdateServer server({ 200, updateReplyBody("1.2.0", "\"notes\": \"" + juce::String::repeatedString("n", 60000) + "\""),
                               true, 400 });
    Fetch fetch;
    // The 600 ms deadline ends the request before the 60000-character notes finish arriving.
    fetch.start(requestTo(server, 600));
    ASSERT_TRUE(waitUntil([&] { return server.count("closed") == 1; })) << "the reply was not cut off";
    const auto closed = server.events("closed")[0];
    // Fewer bytes sent than the body's full size shows the connection was closed mid-reply.
    EXPECT_LT((int) closed["sent"], (int) closed["of"]);
    ASSERT_TRUE(waitUntil(idle));
    letRun(200);
    EXPECT_EQ(fetch.replies, 0);
    onMessageThread([] { UpdateRequestOwner::instance().cancel(); });
    EXPECT_EQ(threadCount("zivu update"), 0);
}

TEST(UpdateRequestOwner, CancelEndsATricklingRequestAndJoinsItsThreads)
{
    LocalUpdateServer server({ 200, updateReplyBody("1.2.0"), true, 1 });
    Fetch fetch;
    fetch.start(requestTo(server));
    ASSERT_TRUE(waitUntil([&] { return server.count("request") == 1; }));
    // The watchdog may start a moment after the request reaches the server.
    EXPECT_TRUE(waitUntil([] { return threadCount("zivu update") == 2; }));
    onMessageThread([] { UpdateRequestOwner::instance().cancel(); });
    // idle and the zero thread count hold as soon as cancel returns, so cancel joins both threads
    // before returning.
    EXPECT_TRUE(idle());
    EXPECT_EQ(threadCount("zivu update"), 0);
    EXPECT_TRUE(waitUntil([&] { return server.count("closed") == 1; })) << "the connection stayed open";
    letRun(200);
    EXPECT_EQ(fetch.replies, 0);
}

TEST(UpdateRequestOwner, TheLastEditorClosingEndsTheRequest)
{
    LocalUpdateServer server({ 200, updateReplyBody("1.2.0"), true, 1 });
    UpdateBaseSetting base(server.base());
    forgetUpdates();
    // Both editors use the VST3 wrapper type and share the one owner.
    EditorWindow first(juce::AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE(waitUntil([&] { return server.count("request") == 1; }));
    {
        // A second editor opens within six hours of the first check and asks nothing; asked
        // at once, it waits for the request that runs.
        EditorWindow second(juce::AudioProcessor::wrapperType_VST3);
        letRun(200);
        EXPECT_EQ(server.count("request"), 1);
        onMessageThread([&] { second.editor().updates().start(true); });
        letRun(200);
        EXPECT_EQ(server.count("request"), 1);
    }
    // Destroying the second editor at the end of the inner scope must leave the first editor's
    // request running.
    EXPECT_FALSE(idle()) << "closing one of two editors ended the request";
    // Closing the last editor ends the request at once: idle and no threads, with no wait.
    first.closeEditor();
    EXPECT_TRUE(idle());
    EXPECT_EQ(threadCount("zivu update"), 0);
    EXPECT_TRUE(waitUntil([&] { return server.count("closed") == 1; }));
}
TEST(UpdateRequestOwner, RedirectsAreFollowedOnlyWhileTheyStayOnTheAskedOrigin)
{
    const auto body = updateReplyBody("1.2.0");
    LocalUpdateServer elsewhere({ 200, body });
    ASSERT_TRUE(elsewhere.running());
    const juce::String asked = "/wp-json/qlf/v1/plugin/version";
    struct Case
    {
        const char* what;
        int status;
        const char* location; // {base}, {port} and {elsewhere} stand for the servers' own
        int replies;          // handed back
        int requests;         // reaching the asked server
        juce::String lastPath; // of its last request
    };
    // Followed redirects give 2 requests, the asked path and then /next. Refused ones give 1. The
    // loop gives 6: the asked path and five follows of /loop. The sixth redirect is refused, so no
    // reply is handed back.
    const Case cases[] = {
        { "a path on the same site", 302, "/next", 1, 2, "/next" },
        { "the same site spelled out", 307, "{base}/next", 1, 2, "/next" },
        { "a permanent move on the same site", 301, "/next", 1, 2, "/next" },
        { "another port", 302, "{elsewhere}/next", 0, 1, asked },
        { "another name of this machine", 302, "http://localhost:{port}/next", 0, 1, asked },
        { "another scheme", 308, "https://127.0.0.1:{port}/next", 0, 1, asked },
        { "no address", 302, "", 0, 1, asked },
        { "one redirect too many", 302, "/loop", 0, 6, "/loop" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocalUpdateServer server({ 200, body });
        ASSERT_TRUE(server.running());
        // {port} is the text after the last colon of the base: a base ending ":4000" gives "4000".
        // That keeps "another name" and "another scheme" on this same server.
        const auto location = juce::String(c.location)
                                  .replace("{base}", server.base())
                                  .replace("{port}", server.base().fromLastOccurrenceOf(":", false, false))
                                  .replace("{elsewhere}", elsewhere.base());
        // setReply answers every path with the case's redirect. setReplyFor then makes /next
        // answer the body and /loop redirect to itself.
        server.setReply({ c.status, {}, true, 0, location });
        server.setReplyFor("/next", { 200, body });
        server.setReplyFor("/loop", { 302, {}, true, 0, "/loop" });

        Fetch fetch;
        fetch.start(requestTo(server));
        // At least one request, because same-site cases make more. Idle means the whole chain has
        // ended before the counts are read.
        ASSERT_TRUE(waitUntil([&] { return server.count("request") >= 1 && idle(); }));
        letRun(200);
        EXPECT_EQ(fetch.replies, c.replies);
        if (c.replies > 0)
        {
            EXPECT_EQ(fetch.lastBody, body);
        }
        EXPECT_EQ(server.count("request"), c.requests);
        // For refused redirects the last request is still the asked path, so nothing beyond it was
        // fetched.
        EXPECT_EQ(server.events("request").getLast()["path"].toString(), c.lastPath);
        EXPECT_EQ(elsewhere.count("request"), 0) << "the redirect left the site";
    }
    // Cancelling at the end leaves the shared owner free for the tests that follow.
    onMessageThread([] { UpdateRequestOwner::instance().cancel(); });
}
} // namespace zivu::guitest
