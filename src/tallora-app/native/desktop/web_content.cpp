#include "desktop/web_content.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "desktop/main_loop.hpp"
#include "desktop/page_bridge_script.hpp"
#include "shell/links.hpp"

namespace tallora::desktop {

namespace {

constexpr const char* message_handler = "tallora";

// The web process's memory, in MB of its own dirty pages, looked at every poll: past the
// conservative fraction of the limit WebKit drops caches it can rebuild, past the strict one it
// also collects garbage, drops compiled code and returns free heap pages; it is never killed.
// The strict line (280 MB) stands above the warmed-up pages (the main window and the widget about
// 150 MB; after 500 calculations about 200, and 260 with the widget and Settings shown too), so
// that work is done only for what a long session has piled up, at most once a poll.
constexpr unsigned web_memory_limit_mb = 350;
constexpr double web_memory_conservative_fraction = 0.7;
constexpr double web_memory_strict_fraction = 0.8;
constexpr double web_memory_poll_seconds = 30;

bool is_page(const ServedFile& file) { return file.content_type == "text/html"; }

/// A script-message reply and the JavaScript context it answers into. Released on the main
/// thread whichever thread lets go of it last.
class PendingReply {
public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(GObjectRef<JSCContext>::retain(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    auto* reply = std::exchange(reply_, nullptr);
    auto context = std::make_shared<GObjectRef<JSCContext>>(std::move(context_));
    auto release = [reply, context] {
      if (reply != nullptr) {
        webkit_script_message_reply_unref(reply);
      }
      context->reset();
    };
    if (on_main_thread()) {
      release();
    } else {
      dispatch(std::move(release));
    }
  }

  /// On the main thread: resolves the page's promise with the text of [ok, value].
  void answer(bool ok, const std::string& json) {
    const std::string text = std::string(ok ? "[true," : "[false,") + json + "]";
    JSCValue* value = jsc_value_new_string(context_.get(), text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

private:
  WebKitScriptMessageReply* reply_;
  GObjectRef<JSCContext> context_;
};

std::string json_quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          std::array<char, 8> escaped{};
          std::snprintf(escaped.data(), escaped.size(), "\\u%04x", static_cast<unsigned>(c));
          quoted += escaped.data();
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

/// The JSON text of a message's arguments, or none when they have no JSON form (a cycle, a
/// BigInt, nesting deeper than the JSON writer goes).
std::optional<std::string> arguments_json(JSCValue* object) {
  GObjectRef<JSCValue> args = GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, "args"));
  if (!args || jsc_value_is_undefined(args.get())) {
    return "{}";
  }
  char* json = jsc_value_to_json(args.get(), 0);
  if (json == nullptr) {
    // The writer's exception stays in the context; clear it so that it is not reported later.
    jsc_context_clear_exception(jsc_value_get_context(args.get()));
    return std::nullopt;
  }
  std::string result = json;
  g_free(json);
  return result;
}

bool is_app_address(const char* uri) {
  return uri != nullptr && WebContent::origin_of(uri) == std::string(app_scheme) + "://" + std::string(app_host);
}

/// A blob the page made itself: following a link to it saves a file, as "Export settings" does.
bool is_app_blob(const char* uri) {
  constexpr std::string_view blob = "blob:";
  return uri != nullptr && std::string_view(uri).starts_with(blob) && is_app_address(uri + blob.size());
}

/// `name` in `folder`, or "stem (2).ext", "stem (3).ext", ... when taken: a download never
/// replaces a file the user has.
std::string free_path(const std::string& folder, const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  std::string path = folder + "/" + name;
  for (int copy = 2; g_file_test(path.c_str(), G_FILE_TEST_EXISTS); ++copy) {
    path = folder + "/" + stem + " (" + std::to_string(copy) + ")" + extension;
  }
  return path;
}

/// Downloads go where the desktop keeps them (a "Downloads" folder in the home folder when it
/// names none: the pages tell the user the file is there), under the page's file name without
/// any folder part.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string folder = downloads != nullptr ? downloads : std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0755);
  gchar* base = g_path_get_basename(suggested != nullptr && *suggested != '\0' ? suggested : "download");
  std::string name = base;
  g_free(base);
  if (name == "." || name == ".." || name == G_DIR_SEPARATOR_S) {
    name = "download";
  }
  webkit_download_set_destination(download, free_path(folder, name).c_str());
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

/// Answers a request with a file: its type, and for a page the policy header.
void finish_request(WebKitURISchemeRequest* request, ServedFile file, const std::string& policy) {
  const auto size = static_cast<gint64>(file.body.size());
  auto* bytes = new std::string(std::move(file.body));
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  g_bytes_unref(body);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, file.content_type.c_str());
  // Once a header map is set WebKit reads the type from it, so it carries the type too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file.content_type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (is_page(file)) {
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

std::string with_served_answers(std::string page, std::string_view answers_json) {
  std::string block = "<script type=\"application/json\" id=\"" + std::string(served_answers_id) + "\">";
  for (const char c : answers_json) {
    block += c == '<' ? std::string_view("\\u003c") : std::string_view(&c, 1);
  }
  block += "</script>";
  const std::size_t head_end = page.find("</head>");
  page.insert(head_end == std::string::npos ? page.size() : head_end, block);
  return page;
}

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  GObjectRef<JSCValue> property = GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!property || !jsc_value_is_string(property.get())) {
    return std::nullopt;
  }
  // As bytes with their length: a C string would end at a NUL inside the text.
  GBytes* bytes = jsc_value_to_string_as_bytes(property.get());
  if (bytes == nullptr) {
    return std::nullopt;
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string result(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  return result;
}

bool opens_in_browser(const char* uri) { return uri != nullptr && shell::is_allowed_link(uri); }

PageView::PageView(WebContent& owner, std::string label, std::string page, WebKitWebView* view,
                   GObjectRef<WebKitUserContentManager> manager)
    : owner_(owner),
      label_(std::move(label)),
      page_(std::move(page)),
      view_(GObjectRef<WebKitWebView>::retain(view)),
      manager_(std::move(manager)) {
  const std::string message_signal = std::string("script-message-with-reply-received::") + message_handler;
  signals_.emplace_back(manager_.get(), message_signal.c_str(), G_CALLBACK(on_message), this);
  signals_.emplace_back(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  signals_.emplace_back(view, "create", G_CALLBACK(on_create), this);
  signals_.emplace_back(view, "close", G_CALLBACK(on_close), this);
  signals_.emplace_back(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
  owner_.views_.push_back(this);
  if (owner_.marking()) {
    signals_.emplace_back(view, "load-changed", G_CALLBACK(on_load_changed), this);
  }
}

PageView::~PageView() {
  std::erase(owner_.views_, this);
  signals_.clear();
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(), message_handler);
}

void PageView::emit(std::string_view event, std::string_view payload_json) {
  const std::string script =
      "window.__TALLORA__ && window.__TALLORA__.emit(" + json_quoted(event) + ", " + std::string(payload_json) + ");";
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

gboolean PageView::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer self) {
  auto& page = *static_cast<PageView*>(self);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  const auto name = jsc_value_is_object(value) ? string_property(value, "cmd") : std::nullopt;
  auto args = name ? arguments_json(value) : std::nullopt;
  if (!name || !args) {
    pending->answer(false, "\"Tallora received a malformed command.\"");
    return TRUE;
  }
  if (page.owner_.marking()) {
    page.owner_.mark("command " + page.label_ + " " + *name);
  }
  PageCall call{*name, std::move(*args), page.label_, WebContent::origin_of(webkit_web_view_get_uri(page.view()))};
  page.owner_.commands_(std::move(call), [pending](bool ok, std::string json) {
    if (on_main_thread()) {
      pending->answer(ok, json);
    } else {
      dispatch([pending, ok, json = std::move(json)] { pending->answer(ok, json); });
    }
  });
  return TRUE;
}

gboolean PageView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) {
  auto& page = *static_cast<PageView*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A left click on a link that opens a new window goes to the desktop's handler, under the
    // rule open_external applies.
    if (webkit_navigation_action_get_mouse_button(action) == 1 && webkit_navigation_action_is_user_gesture(action) &&
        opens_in_browser(uri)) {
      page.owner_.links_(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (is_app_blob(uri)) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  // The pages never leave the application's own origin.
  if (!is_app_address(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void PageView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto& page = *static_cast<PageView*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) {
    page.owner_.mark("load-committed " + page.label_);
  } else if (event == WEBKIT_LOAD_FINISHED) {
    page.owner_.mark("load-finished " + page.label_);
  }
}

GtkWidget* PageView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void PageView::restart() {
  stopped_ = false;
  restarted_at_ = std::chrono::steady_clock::now();
  load(WebContent::page_address(page_, true));
}

void PageView::load(const std::string& address) {
  awaiting_page_ = true;
  webkit_web_view_load_uri(view(), address.c_str());
}

void PageView::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto& page = *static_cast<PageView*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (page.owner_.marking()) {
    page.owner_.mark("web-process-ended " + page.label_ + " " + std::to_string(static_cast<int>(reason)));
  }
  // What the page committed is in the saved files, and its boot reads them again.
  if (page.restarted_at_ && now - *page.restarted_at_ < settle_time) {
    page.stopped_ = true;
  } else {
    page.restart();
  }
  if (page.owner_.ended_) {
    // The window layer may rebuild the window around the view: not inside WebKit's signal.
    const std::string label = page.label_;
    dispatch([&owner = page.owner_, label] { owner.ended_(label); });
  }
}

void PageView::on_close(WebKitWebView*, gpointer self) {
  auto& page = *static_cast<PageView*>(self);
  if (page.owner_.close_) {
    // The window may go away inside the handler: pass a copy of the label.
    const std::string label = page.label_;
    dispatch([&owner = page.owner_, label] { owner.close_(label); });
  }
}

WebContent::WebContent(FileSource files, std::string page_policy, CommandHandler commands, LinkOpener links,
                       WebOptions options)
    : files_(std::move(files)),
      page_policy_(std::move(page_policy)),
      commands_(std::move(commands)),
      links_(std::move(links)),
      options_(std::move(options)) {
  const std::string base = options_.data_folder + "/webkit";
  GObjectRef<WebKitWebsiteDataManager> data =
      GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
          "base-data-directory", (base + "/data").c_str(), "base-cache-directory", (base + "/cache").c_str(), nullptr));
  // WebKit gives back what a long session leaves behind (dropped caches, garbage, freed heap
  // pages) only when its process is short of memory, which on a desktop it never is: a limit a
  // little above the warmed-up page's footprint keeps the web process near that size.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, web_memory_limit_mb);
  // The strict fraction first: the conservative one must stay below it.
  webkit_memory_pressure_settings_set_strict_threshold(pressure, web_memory_strict_fraction);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, web_memory_conservative_fraction);
  webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  webkit_memory_pressure_settings_set_poll_interval(pressure, web_memory_poll_seconds);
  context_ = GObjectRef<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(g_object_new(
      WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), "memory-pressure-settings", pressure, nullptr)));
  webkit_memory_pressure_settings_free(pressure);
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const std::string scheme(app_scheme);
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  signals_.emplace_back(context_.get(), "download-started", G_CALLBACK(on_download_started), this);

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    signals_.emplace_back(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  settings_ = GObjectRef<WebKitSettings>::adopt(webkit_settings_new_with_settings(
      "enable-developer-extras", options_.automation ? TRUE : FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "allow-file-access-from-file-urls", FALSE,
      "allow-universal-access-from-file-urls", FALSE, "enable-webrtc", FALSE, "enable-media-stream", FALSE,
      "enable-write-console-messages-to-stdout", FALSE, nullptr));
  mark("web-context");
}

WebContent::~WebContent() {
  session_signals_.clear();
  signals_.clear();
}

std::unique_ptr<PageView> WebContent::create_view(std::string label, std::string_view page, const GdkRGBA& background) {
  auto manager = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), message_handler, nullptr);
  WebKitUserScript* script = webkit_user_script_new(page_bridge_script.data(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager.get(), script);
  webkit_user_script_unref(script);

  // A view made beside another shares its web process: the three windows cost one.
  WebKitWebView* related = views_.empty() ? nullptr : views_.front()->view();
  auto* view = WEBKIT_WEB_VIEW(
      related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                        manager.get(), "settings", settings_.get(), "is-controlled-by-automation",
                                        options_.automation ? TRUE : FALSE, nullptr)
                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                        manager.get(), "settings", settings_.get(), "is-controlled-by-automation",
                                        options_.automation ? TRUE : FALSE, nullptr));
  webkit_web_view_set_background_color(view, &background);
  auto page_view = std::make_unique<PageView>(*this, std::move(label), std::string(page), view, std::move(manager));
  page_view->load(page_address(page));
  if (marking()) {
    mark("view-created " + page_view->label());
  }
  return page_view;
}

std::string WebContent::page_address(std::string_view page, bool restarted) {
  std::string address = std::string(app_scheme) + "://" + std::string(app_host) + "/" + std::string(page);
  if (restarted) {
    address += "?restarted";
  }
  return address;
}

std::string WebContent::origin_of(const char* uri) {
  if (uri == nullptr) {
    return {};
  }
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) {
    return {};
  }
  std::string origin;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  if (scheme != nullptr && host != nullptr && *host != '\0') {
    origin = std::string(scheme) + "://" + host;
    if (g_uri_get_port(parsed) != -1) {
      origin += ":" + std::to_string(g_uri_get_port(parsed));
    }
  }
  g_uri_unref(parsed);
  return origin;
}

void WebContent::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto& content = *static_cast<WebContent*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_address(uri)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Tallora serves only its own pages.");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string_view request_path = path != nullptr ? path : "/";
  ServedFile file = content.files_(request_path);
  if (content.marking() && (is_page(file) || file.content_type == "text/javascript")) {
    content.mark("served " + std::string(request_path));
  }
  if (is_page(file) && content.options_.served_answers) {
    PageView* page = content.view_of(webkit_uri_scheme_request_get_web_view(request));
    if (page != nullptr && std::exchange(page->awaiting_page_, false)) {
      auto commands = content.options_.served_answers(page->label(), request_path);
      if (!commands.empty()) {
        content.serve_with_answers(request, std::move(file), page->label(), std::move(commands));
        return;
      }
    }
  }
  finish_request(request, std::move(file), content.page_policy_);
}

PageView* WebContent::view_of(WebKitWebView* view) const {
  auto found = std::ranges::find_if(views_, [view](const PageView* page) { return page->view() == view; });
  return found == views_.end() ? nullptr : *found;
}

void WebContent::serve_with_answers(WebKitURISchemeRequest* request, ServedFile file, const std::string& label,
                                    std::vector<std::string> commands) {
  // Gathered on the main thread; the request goes out with the last answer.
  struct Gathering {
    GObjectRef<WebKitURISchemeRequest> request;
    ServedFile file;
    std::string policy;
    std::string label;
    StartupMarks marks;
    std::vector<std::string> commands;
    std::vector<std::string> answers;
    std::size_t waiting = 0;
  };
  auto gathering = std::make_shared<Gathering>();
  gathering->request = GObjectRef<WebKitURISchemeRequest>::retain(request);
  gathering->file = std::move(file);
  gathering->policy = page_policy_;
  gathering->label = label;
  gathering->marks = options_.marks;
  gathering->answers.resize(commands.size());
  gathering->waiting = commands.size();
  gathering->commands = std::move(commands);
  const std::string origin = origin_of(webkit_uri_scheme_request_get_uri(request));
  for (std::size_t index = 0; index < gathering->commands.size(); ++index) {
    PageCall call{gathering->commands[index], "{}", label, origin};
    commands_(std::move(call), [gathering, index](bool ok, std::string json) {
      auto record = [gathering, index, ok, json = std::move(json)] {
        gathering->answers[index] = std::string(ok ? "[true," : "[false,") + json + "]";
        if (--gathering->waiting > 0) {
          return;
        }
        std::string answers = "{";
        for (std::size_t i = 0; i < gathering->commands.size(); ++i) {
          answers += (i == 0 ? "" : ",") + json_quoted(gathering->commands[i]) + ":" + gathering->answers[i];
        }
        answers += "}";
        gathering->file.body = with_served_answers(std::move(gathering->file.body), answers);
        if (gathering->marks) {
          gathering->marks("served-answers " + gathering->label);
        }
        finish_request(gathering->request.get(), std::move(gathering->file), gathering->policy);
      };
      if (on_main_thread()) {
        record();
      } else {
        dispatch(std::move(record));
      }
    });
  }
}

void WebContent::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto& content = *static_cast<WebContent*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, content.options_.application_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  content.sessions_.push_back(GObjectRef<WebKitAutomationSession>::retain(session));
  content.session_signals_.emplace_back(session, "create-web-view", G_CALLBACK(on_automation_view), self);
}

void WebContent::mark_page_timings(const PageView& page) const {
  static constexpr std::string_view script =
      "JSON.stringify([performance.timeOrigin].concat(performance.getEntriesByType('mark')"
      ".map((m) => [m.name, m.startTime])))";
  auto on_result = [](GObject* view, GAsyncResult* result, gpointer self) {
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value == nullptr) {
      return;
    }
    char* text = jsc_value_to_string(value);
    static_cast<const WebContent*>(self)->mark(std::string("page-marks ") + text);
    g_free(text);
    g_object_unref(value);
  };
  webkit_web_view_evaluate_javascript(page.view(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_result, const_cast<WebContent*>(this));
}

WebKitWebView* WebContent::on_automation_view(WebKitAutomationSession*, gpointer self) {
  auto& content = *static_cast<WebContent*>(self);
  return content.automation_view_ ? content.automation_view_() : nullptr;
}

}  // namespace tallora::desktop
