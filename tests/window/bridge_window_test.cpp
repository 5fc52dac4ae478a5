/*
 * Starts the automation host under a WebDriver session, with a fresh temporary home for each test,
 * and drives the page-to-native bridge through it. Each invoke answers with an ok flag, the value,
 * and an error_object flag. The tests cover successful answers, permission and decoding
 * rejections, events pushed to a listening page, the autostart entry, the settings window's
 * open-and-close cycle, the external link handler, and the headers and bodies served for the
 * embedded files. PageBridge starts its session when the fixture is built. LinkOpener starts its
 * session inside the test, after it has written the desktop files the host must find.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "context/embedded_assets.hpp"
#include "harness.hpp"
#include "webdriver.hpp"

namespace tallora::window_testing {
namespace {

class PageBridge : public ::testing::Test {
protected:
  // Declared before session, so HOME exists when the host starts. Members are destroyed in reverse
  // order, so the host also ends before the folder is removed.
  TempHome home;
  WebDriverSession session{Programs::automation_host(), home.environment()};
};

TEST_F(PageBridge, CommandsAnswerAndRejectionsArriveAsTheRawJsonValue) {
  const auto capabilities = session.invoke("platform_capabilities");
  ASSERT_TRUE(capabilities["ok"].get<bool>()) << capabilities;
  EXPECT_EQ(capabilities["value"]["family"], "desktop");

  EXPECT_EQ(session.invoke("plugin:app|version")["value"], "2.3.0");

  // Refused by the permissions: the settings window's command, from the main window.
  const auto refused = session.invoke("take_settings_category");
  // The settings window's command is refused from the main window, and the rejection arrives as
  // the bare message string.
  EXPECT_FALSE(refused["ok"].get<bool>());
  EXPECT_EQ(refused["value"], "Command take_settings_category not allowed by ACL");
  EXPECT_FALSE(refused["error_object"].get<bool>());

  // No arguments are passed, so the call fails while its arguments are decoded, before the command
  // runs. The message names the missing key twice.
  const auto missing = session.invoke("insert_scientific_constant");
  EXPECT_EQ(missing["value"],
            "invalid args `identifier` for command `insert_scientific_constant`: command insert_scientific_constant "
            "missing required key identifier");

  // A record rejection is the record itself, not an Error wrapping it.
  const auto invalid = session.invoke("apply_widget_shortcut", {{"shortcut", "Ctrl+F5"}, {"enabled", true}});
  EXPECT_FALSE(invalid["ok"].get<bool>());
  EXPECT_FALSE(invalid["error_object"].get<bool>());
  EXPECT_EQ(invalid["value"]["kind"], "invalid");
  EXPECT_EQ(invalid["value"]["message"], "Ctrl+F5 is not a supported shortcut. Use at least one modifier and one key.");
}

TEST_F(PageBridge, EventsReachTheListeningPage) {
  // The last argument of an async script is WebDriver's completion callback. Waiting for listen to
  // resolve means the listener is registered before the command emits the event, so the event
  // cannot be lost.
  ASSERT_EQ(session.execute_async(R"(
    const done = arguments[arguments.length - 1];
    window.__TALLORA__.listen('insert-line-constant', (payload) => { window.inserted = payload; })
        .then(() => done('listening'), (error) => done(String(error)));
  )"),
            "listening");
  const auto inserted = session.invoke("insert_scientific_constant", {{"identifier", "_c"}});
  EXPECT_TRUE(inserted["ok"].get<bool>()) << inserted;
  EXPECT_TRUE(wait_until([&] { return session.execute("return window.inserted ?? null") == "_c"; }, 3s));
}

TEST_F(PageBridge, StartAtLoginWritesAndRemovesTheAutostartEntry) {
  // The entry lies under the temporary home's .config, so enabling writes only into this test's
  // home.
  const auto entry = home.path() / ".config/autostart/com.tallora.app.desktop";
  EXPECT_EQ(session.invoke("plugin:autostart|is_enabled")["value"], false);
  EXPECT_TRUE(session.invoke("plugin:autostart|enable")["ok"].get<bool>());
  std::ifstream in(entry);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // Matching with the newlines on both sides requires a whole Exec line: the quoted host path
  // followed by the quoted --minimized flag.
  EXPECT_NE(text.find("\nExec=\"" + Programs::automation_host() + "\" \"--minimized\"\n"), std::string::npos) << text;
  EXPECT_EQ(session.invoke("plugin:autostart|is_enabled")["value"], true);
  EXPECT_TRUE(session.invoke("plugin:autostart|disable")["ok"].get<bool>());
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(session.invoke("plugin:autostart|is_enabled")["value"], false);
}

TEST_F(PageBridge, TheSettingsWindowOpensOnItsCategoryAndClosesItself) {
  // Remembered before the settings window adds its own handle, so the test can return to this page
  // afterwards.
  const std::string main_page = session.window_handles().front();
  EXPECT_TRUE(session.invoke("show_settings_window", {{"category", "widget"}})["ok"].get<bool>());
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora Settings").size() == 1; }, 5s));
  // The order of the handles is not relied on. The settings page is recognised by its URL.
  for (const auto& handle : session.window_handles()) {
    session.switch_to(handle);
    if (session.url().ends_with("/settings.html")) {
      // The page takes the pending category at its boot and opens on it; nothing is left after.
      EXPECT_TRUE(wait_until(
          [&] {
            // While data-booting is set, the script returns null, so the comparison with true
            // fails and the wait keeps polling until boot has finished.
            return session.execute(
                       "return document.documentElement.hasAttribute('data-booting') ? null : "
                       "!document.getElementById('settings-panel-widget').hidden") == true;
          },
          5s));
      // The page has already taken the pending category, so a second take gets null. This call is
      // also allowed here, although the main window was refused it.
      EXPECT_EQ(session.invoke("take_settings_category")["value"], nullptr);
      // The page goes away with its window: close after this script has answered.
      session.execute("setTimeout(() => window.__TALLORA__.invoke('plugin:window|close'), 100); return null;");
    }
  }
  EXPECT_TRUE(wait_until([] { return windows_titled("Tallora Settings").empty(); }, 5s));
  session.switch_to(main_page);
  // The close the settings page was allowed to make is refused for the main window.
  EXPECT_EQ(session.invoke("plugin:window|close")["value"], "Command plugin:window|close not allowed by ACL");
}

/// A home whose desktop hands https addresses to a stand-in browser that writes them down.
class LinkOpener : public ::testing::Test {
protected:
  // Registers a desktop entry as the https handler in mimeapps.list. That handler writes its first
  // argument to HOME/opened, so the test can read exactly what the desktop was given.
  LinkOpener() {
    const auto applications = home.path() / ".local/share/applications";
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(home.path() / ".config");
    std::ofstream(applications / "stand-in-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in browser\nMimeType=x-scheme-handler/https;\n"
           "Exec=/usr/bin/python3 -c \"import os, sys; open(os.environ['HOME'] + '/opened', 'w').write(sys.argv[1])\" "
           "%u\n";
    std::ofstream(home.path() / ".config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=stand-in-browser.desktop\n";
  }
  std::string opened() const {
    std::ifstream in(home.path() / "opened");
    // A missing file leaves the stream failed, so this returns an empty string until the handler
    // has run.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempHome home;
};

TEST_F(LinkOpener, AnAllowedAddressReachesTheDefaultHandlerAsWrittenAndOthersAreRefused) {
  WebDriverSession session(Programs::automation_host(), home.environment());
  // A plain http address is refused, and the rejection value is the message.
  const auto refused = session.invoke("open_external", {{"url", "http://marrowgate.com/"}});
  EXPECT_EQ(refused["value"], "Tallora only opens Marrowgate and credit links.");

  // Upper-case scheme and host, plus a query and a fragment, check that the handler receives the
  // address byte for byte rather than in a normalized form.
  const std::string address = "HTTPS://Marrowgate.com/about?x=1#credits";
  const auto opened_answer = session.invoke("open_external", {{"url", address}});
  EXPECT_TRUE(opened_answer["ok"].get<bool>()) << opened_answer;
  // The handler runs in a separate process after the command answers, so this polls for the file.
  EXPECT_TRUE(wait_until([&] { return !opened().empty(); }, 5s));
  EXPECT_EQ(opened(), address);
}

TEST_F(PageBridge, PagesCarryThePolicyAndEveryFileItsContentType) {
  // The policy forbids eval, so the call throws and the script returns the error's name.
  EXPECT_EQ(session.execute("try { eval('1'); return 'ran'; } catch (error) { return error.name; }"), "EvalError");
  session.execute(R"(
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true';
    document.head.appendChild(script);
  )");
  // An inserted inline script whose hash the policy does not list never runs, so the flag stays
  // undefined.
  EXPECT_EQ(session.execute("return window.inlineRan === undefined"), true);

  // Fetches both index variants, a missing path, two fixed files, and every script and stylesheet
  // the page references. Each becomes a path, with the origin stripped by own(). Each result
  // records the content type, the policy header and the body length in characters.
  const auto files = session.execute_async(R"(
    const done = arguments[arguments.length - 1];
    const own = (url) => new URL(url).pathname;
    const paths = ['/index.html', '/index.html?soundDebug=1#top', '/no/such/file', '/favicon.png', '/build-info.json',
                   ...Array.from(document.querySelectorAll('script[src]'), (s) => own(s.src)),
                   ...Array.from(document.querySelectorAll('link[rel=stylesheet]'), (l) => own(l.href))];
    Promise.all(paths.map((path) => fetch(path).then((response) => response.text().then((text) => ({
      path, type: response.headers.get('content-type'), policy: response.headers.get('content-security-policy'),
      length: text.length})))))
      .then(done, (error) => done(String(error)));
  )");
  ASSERT_TRUE(files.is_array()) << files;
  std::size_t index_length = 0;
  int scripts = 0;
  int sheets = 0;
  for (const auto& file : files) {
    const auto path = file["path"].get<std::string>();
    // starts_with covers the plain and the query-and-fragment variants of the main page.
    if (path.starts_with("/index.html")) {
      EXPECT_EQ(file["type"], "text/html") << path;
      const auto policy = file["policy"].get<std::string>();
      EXPECT_TRUE(policy.starts_with("default-src 'self'; ")) << policy;
      EXPECT_NE(policy.find("script-src 'self' 'sha256-"), std::string::npos) << policy;
      index_length = file["length"].get<std::size_t>();
    } else if (path.ends_with(".js")) {
      EXPECT_EQ(file["type"], "text/javascript") << path;
      // Scripts must come without a policy header, which is expected only on the page.
      EXPECT_TRUE(file["policy"].is_null()) << path;
      ++scripts;
    } else if (path.ends_with(".css")) {
      EXPECT_EQ(file["type"], "text/css") << path;
      ++sheets;
    } else if (path == "/favicon.png") {
      EXPECT_EQ(file["type"], "image/png");
    } else if (path == "/build-info.json") {
      EXPECT_EQ(file["type"], "application/json");
    }
  }
  // Requiring at least one of each keeps the type checks above from passing with nothing to check.
  EXPECT_GE(scripts, 1);
  EXPECT_GE(sheets, 1);

  // Every embedded file comes with the type of its row.
  nlohmann::json table = nlohmann::json::array();
  for (const auto& asset : context::embedded_assets()) {
    // Each row is [path, content type, size], the same shape the page script builds from a fetch.
    // That lets the two arrays be compared as a whole.
    table.push_back({std::string(asset.path), std::string(asset.content_type), asset.size});
  }
  const auto served = session.execute_async(R"(
    const [table, done] = arguments;
    Promise.all(table.map(([path]) => fetch(path).then((response) => response.arrayBuffer().then((body) =>
        [path, response.headers.get('content-type'), body.byteLength]))))
      .then(done, (error) => done(String(error)));
  )",
                                            nlohmann::json::array({table}));
  ASSERT_TRUE(served.is_array()) << served;
  // JSON array equality checks order, types and byte sizes for every embedded file at once.
  EXPECT_EQ(served, table);
  // An unknown path is answered with the main page.
  for (const auto& file : files) {
    // index_length was set in the loop above. Comparing lengths shows the unknown path got the
    // page's body, not just its type.
    if (file["path"] == "/no/such/file") {
      EXPECT_EQ(file["type"], "text/html");
      EXPECT_EQ(file["length"].get<std::size_t>(), index_length);
    }
  }
}

}  // namespace
}  // namespace tallora::window_testing
