// The web side of the windows: one web context whose "tallora" scheme serves the embedded
// files, and per window one web view with the page bridge bound to that window's label.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/compat.hpp"
#include "desktop/gobject_ref.hpp"
#include "desktop/startup_marks.hpp"

namespace tallora::desktop {

/// The application's own origin, and the scheme and host that make it.
inline constexpr std::string_view app_scheme = "tallora";
inline constexpr std::string_view app_host = "localhost";

/// One file as the page server sends it.
struct ServedFile {
  std::string body;
  std::string content_type;
};

/// Answers every request path; a path with no file answers the main page.
using FileSource = std::function<ServedFile(std::string_view path)>;

/// A command from a page, with who sent it.
struct PageCall {
  std::string name;
  std::string args_json;  ///< JSON text of the arguments ("{}" when the page sent none)
  std::string window;     ///< the label of the window whose view sent it
  std::string origin;     ///< the origin of the page the view shows
};

/// Takes the one answer of a call, from any thread: success with a JSON text, or a
/// rejection with a JSON value.
using PageReply = std::function<void(bool ok, std::string json)>;
using CommandHandler = std::function<void(PageCall call, PageReply reply)>;

/// Hands an address to the desktop's default handler.
using LinkOpener = std::function<void(const std::string& uri)>;

struct WebOptions {
  /// Folder of the pages' own storage (local storage, caches).
  std::string data_folder;
  /// Lets WebKitWebDriver drive the views (test builds only).
  bool automation = false;
  /// The name the automation session reports (WebDriver's browserName).
  std::string application_name;
  /// Told when the context is made, a view is made, a page or script is served, a view's load
  /// commits or finishes, and a command arrives.
  StartupMarks marks;
  /// The commands (without arguments) whose answers a page is served with, by the label of the
  /// window that asks for it and the page's path; none when empty. They are asked as the page's
  /// own calls would be, when the page is requested, and the page goes out once all have answered.
  std::function<std::vector<std::string>(std::string_view label, std::string_view path)> served_answers;
};

/// The id of the element that carries a page's served answers: a JSON object from command name
/// to [ok, value], as the bridge answers a call.
inline constexpr std::string_view served_answers_id = "tallora-served-answers";

/// `page` with the answers (a JSON object) in a data block at the end of its head: not a script,
/// so the pages' policy lets it be, and '<' escaped so that no text in it can end it.
std::string with_served_answers(std::string page, std::string_view answers_json);

class WebContent;

/// The string property `name` of a page's message object, whole (a NUL inside it included), or
/// none when it is missing or not a string.
std::optional<std::string> string_property(JSCValue* object, const char* name);

/// Whether an address a page opens in a new window goes to the desktop's default handler: only
/// the addresses open_external opens.
bool opens_in_browser(const char* uri);

/// One window's web view and its bridge. Disconnects its signals when it goes away; it
/// must go before the view does.
class PageView {
public:
  PageView(WebContent& owner, std::string label, std::string page, WebKitWebView* view,
           GObjectRef<WebKitUserContentManager> manager);
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;
  ~PageView();

  WebKitWebView* view() const { return view_.get(); }
  const std::string& label() const { return label_; }
  /// Delivers an event to the page; `payload_json` is a JSON text.
  void emit(std::string_view event, std::string_view payload_json);

  /// Whether the view's web process ended again within `settle_time` of a restart, so that
  /// the view was left without a page.
  bool stopped() const { return stopped_; }
  /// Loads the page afresh in a new web process, telling it that it was restarted.
  void restart();
  /// Loads the view's page; its request is the one served with the page's answers.
  void load(const std::string& address);

  /// A web process that ends within this time of the restart that replaced the last one ends
  /// the restarts: a page that kills its process as it boots would otherwise loop for ever.
  static constexpr std::chrono::seconds settle_time{10};

private:
  friend class WebContent;
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);

  WebContent& owner_;
  std::string label_;
  std::string page_;
  std::optional<std::chrono::steady_clock::time_point> restarted_at_;
  bool stopped_ = false;
  /// Whether the page this view loads has not been asked for yet: only that request gets the
  /// page's answers, not a later fetch of the same file.
  bool awaiting_page_ = false;
  GObjectRef<WebKitWebView> view_;
  GObjectRef<WebKitUserContentManager> manager_;
  std::vector<SignalConnection> signals_;
};

class WebContent {
public:
  WebContent(FileSource files, std::string page_policy, CommandHandler commands, LinkOpener links, WebOptions options);
  WebContent(const WebContent&) = delete;
  WebContent& operator=(const WebContent&) = delete;
  ~WebContent();

  /// A new view for the window `label`, loading `page` (a path relative to the origin).
  /// A transparent `background` lets the window show through.
  std::unique_ptr<PageView> create_view(std::string label, std::string_view page, const GdkRGBA& background);

  /// The view the automation session drives; set by the window layer.
  void set_automation_view_source(std::function<WebKitWebView*()> source) { automation_view_ = std::move(source); }
  /// What a view's close request (window.close(), the end of an automation session) does
  /// with its window; set by the window layer.
  void set_close_handler(std::function<void(const std::string& label)> handler) { close_ = std::move(handler); }
  /// Told when a view's web process has ended and the view restarted its page, or stopped
  /// restarting it (`PageView::stopped`); set by the window layer.
  void set_ended_handler(std::function<void(const std::string& label)> handler) { ended_ = std::move(handler); }

  /// The address of `page` (a path relative to the origin), with the query flag that tells a
  /// page it was restarted after its web process ended.
  static std::string page_address(std::string_view page, bool restarted = false);

  /// The origin of an address, "scheme://host[:port]", or empty.
  static std::string origin_of(const char* uri);

  /// Whether start-up moments are being told, and telling one.
  bool marking() const { return static_cast<bool>(options_.marks); }
  void mark(std::string_view moment) const {
    if (options_.marks) options_.marks(moment);
  }
  /// Tells the page's own performance marks as "page-marks [timeOrigin, [name, startTime], ...]"
  /// (milliseconds, wall clock), once its script has had time to set them.
  void mark_page_timings(const PageView& page) const;

private:
  friend class PageView;
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  /// The view that made a request, when it is one of the live ones.
  PageView* view_of(WebKitWebView* view) const;
  void serve_with_answers(WebKitURISchemeRequest* request, ServedFile file, const std::string& label,
                          std::vector<std::string> commands);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);

  FileSource files_;
  std::string page_policy_;
  CommandHandler commands_;
  LinkOpener links_;
  WebOptions options_;
  std::function<WebKitWebView*()> automation_view_;
  std::function<void(const std::string&)> close_;
  std::function<void(const std::string&)> ended_;
  GObjectRef<WebKitWebContext> context_;
  GObjectRef<WebKitSettings> settings_;
  std::vector<SignalConnection> signals_;
  std::vector<PageView*> views_;  // the live views, oldest first; main thread only
  std::vector<GObjectRef<WebKitAutomationSession>> sessions_;
  std::vector<SignalConnection> session_signals_;
};

}  // namespace tallora::desktop
