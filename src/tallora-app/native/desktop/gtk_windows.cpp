#include "desktop/gtk_windows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "desktop/main_loop.hpp"

namespace tallora::desktop {

struct GtkWindows::Window {
  GtkWindows* owner = nullptr;
  std::string label;
  WindowLook look;
  GtkWidget* widget = nullptr;  // the GtkWindow; GTK owns it until it is destroyed
  std::unique_ptr<PageView> page;
  GObjectRef<GtkCssProvider> background;
  std::array<std::uint8_t, 4> colour{0xf7, 0xf4, 0xed, 0xff};  // the background it was last given
  GtkWidget* stopped_message = nullptr;                        // in the view's place while its page is stopped
  std::vector<SignalConnection> signals;
  int width = -1;
  int height = -1;
  /// Made ahead, before anything asked for it: the window layer does not see it until it does.
  /// Its page still gets every event.
  bool held = false;
  /// The one showing of a held window away from the screen, so that the web process sets up its
  /// drawing before the user asks for the window.
  enum class Warmth { cold, warming, warm } warmth = Warmth::cold;
  guint warm_source = 0;
  GObjectRef<GCancellable> warm_cancel;
  bool away = false;  // mapped away from the screen, outside the window manager's hands
  int home_x = 0;
  int home_y = 0;
};

namespace {

GdkRGBA to_gdk(std::array<std::uint8_t, 4> rgba) {
  return {rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0};
}

std::string css_background(std::array<std::uint8_t, 4> rgba) {
  std::array<char, 96> css{};
  std::snprintf(css.data(), css.size(), "window { background-color: rgba(%u, %u, %u, %.4f); }",
                static_cast<unsigned>(rgba[0]), static_cast<unsigned>(rgba[1]), static_cast<unsigned>(rgba[2]),
                rgba[3] / 255.0);
  return css.data();
}

/// What a window's view shows before its page draws: its row's background, nothing where the
/// window is transparent, else white.
GdkRGBA page_background(const WindowLook& look) {
  if (look.background) {
    return to_gdk(*look.background);
  }
  return look.transparent ? GdkRGBA{0, 0, 0, 0} : GdkRGBA{1, 1, 1, 1};
}

GdkPixbuf* pixbuf_of(const shell::IconImage& icon) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

/// Shown in a window whose page could not be kept running. The web process is gone, so GTK
/// says it, in the colours the page last gave the window.
constexpr const char* stopped_text =
    "This window stopped working again right after Tallora restarted it, so Tallora did not restart "
    "it a second time. Your saved work is safe. Choose \u201cOpen Tallora\u201d in the tray menu, or "
    "start Tallora again, to try once more.";

GtkWidget* stopped_message(std::array<std::uint8_t, 4> background) {
  GtkWidget* label = gtk_label_new(stopped_text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
  gtk_label_set_selectable(GTK_LABEL(label), FALSE);
  // Centred at its own width, so that the text wraps into a column.
  gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
  for (auto* set_margin : {gtk_widget_set_margin_start, gtk_widget_set_margin_end, gtk_widget_set_margin_top,
                           gtk_widget_set_margin_bottom}) {
    set_margin(label, 24);
  }
  const double luminance = (0.2126 * background[0] + 0.7152 * background[1] + 0.0722 * background[2]) / 255.0;
  auto provider = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(
      provider.get(), luminance > 0.5 ? "label { color: #24211c; }" : "label { color: #eeeae2; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  return label;
}

GdkWindowState window_state(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  return window != nullptr ? gdk_window_get_state(window) : GdkWindowState{};
}

/// How long after its page has loaded a held window starts to be shown away from the screen
/// (once the page has booted), and how long it stays there after the page has drawn two frames
/// (or at most, when it draws none).
constexpr guint warm_delay_ms = 100;
constexpr guint warm_settle_ms = 60;
constexpr guint warm_limit_ms = 2000;

constexpr int away_margin = 64;

guint32 server_time(GtkWidget* widget) {
#if TALLORA_HAVE_X11
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) {
    return gdk_x11_get_server_time(window);
  }
#endif
  (void)widget;
  return GDK_CURRENT_TIME;
}

}  // namespace

GtkWindows::GtkWindows(GtkApplication* application, WebContent& web, WindowTable table,
                       std::optional<shell::IconImage> icon, std::function<void(int)> quit)
    : application_(application), web_(web), table_(std::move(table)), icon_(std::move(icon)), quit_(std::move(quit)) {
  web_.set_automation_view_source([this]() -> WebKitWebView* {
    // A WebDriver session drives the main window.
    if (find(context::MAIN_WINDOW) == nullptr) {
      (void)create_window(context::MAIN_WINDOW, std::nullopt);
    }
    return web_view(context::MAIN_WINDOW);
  });
  web_.set_close_handler([this](const std::string& label) {
    if (Window* window = find(label)) {
      gtk_widget_destroy(window->widget);
    }
  });
  web_.set_ended_handler([this](const std::string& label) {
    if (Window* window = find(label)) {
      show_stopped(*window);
    }
  });
}

GtkWindows::~GtkWindows() {
  prepared_.clear();
  for (auto& window : windows_) {
    // Without its handlers, so that the window layer hears nothing of the teardown.
    stop_warm_up(*window);
    window->signals.clear();
    window->page.reset();
    gtk_widget_destroy(window->widget);
  }
}

GtkWindows::Window* GtkWindows::find(std::string_view label) const {
  auto found =
      std::ranges::find_if(windows_, [label](const auto& window) { return !window->held && window->label == label; });
  return found == windows_.end() ? nullptr : found->get();
}

GtkWindows::Window* GtkWindows::find_any(std::string_view label) const {
  Window* window = find(label);
  return window != nullptr ? window : find_held(label);
}

GtkWindows::Window* GtkWindows::find_held(std::string_view label) const {
  auto found =
      std::ranges::find_if(windows_, [label](const auto& window) { return window->held && window->label == label; });
  return found == windows_.end() ? nullptr : found->get();
}

std::optional<shell::WindowRowLimits> GtkWindows::window_row(std::string_view label) const {
  auto look = table_(label);
  if (!look) {
    return std::nullopt;
  }
  return shell::WindowRowLimits{look->min_width, look->min_height};
}

bool GtkWindows::window_exists(std::string_view label) const {
  return run_on_main([&] { return find(label) != nullptr; });
}

std::vector<std::string> GtkWindows::window_labels() const {
  return run_on_main([&] {
    std::vector<std::string> labels;
    for (const auto& window : windows_) {
      if (!window->held) {
        labels.push_back(window->label);
      }
    }
    return labels;
  });
}

std::optional<shell::CreateFailure> GtkWindows::create_window(std::string_view label,
                                                              std::optional<shell::LogicalSize> inner_size) {
  return run_on_main([&]() -> std::optional<shell::CreateFailure> {
    if (Window* held = find_held(label)) {
      // Made ahead with its page booted: handing it over costs nothing.
      stop_warm_up(*held);
      if (held->warmth != Window::Warmth::cold) {
        // Sent ahead of the show: the page hears of it as of any other.
        webkit_web_view_evaluate_javascript(held->page->view(), "window.__TALLORA_UNSEEN__.release()", -1, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
      }
      held->held = false;
      if (inner_size && held->look.resizable &&
          (static_cast<int>(inner_size->width) != held->width ||
           static_cast<int>(inner_size->height) != held->height)) {
        size_hidden(*held, static_cast<int>(inner_size->width), static_cast<int>(inner_size->height));
      }
      return std::nullopt;
    }
    return make_window(label, inner_size, false);
  });
}

void GtkWindows::prepare_window(std::string_view label, std::optional<shell::LogicalSize> inner_size) {
  if (find(label) != nullptr || find_held(label) != nullptr) {
    return;
  }
  (void)make_window(label, inner_size, true);
}

void GtkWindows::size_hidden(Window& window, int width, int height) {
  gtk_window_set_default_size(GTK_WINDOW(window.widget), width, height);
  GtkRequisition minimum{};
  GtkRequisition natural{};
  gtk_widget_get_preferred_size(window.widget, &minimum, &natural);
  GtkAllocation allocation{0, 0, width, height};
  gtk_widget_size_allocate(window.widget, &allocation);
}

std::optional<shell::CreateFailure> GtkWindows::make_window(std::string_view label,
                                                            std::optional<shell::LogicalSize> inner_size, bool held) {
  {
    auto look = table_(label);
    if (!look || look->width <= 0 || look->height <= 0) {
      return shell::CreateFailure::prepare;
    }
    auto record = std::make_unique<Window>();
    Window& window = *record;
    window.owner = this;
    window.label = std::string(label);
    window.look = *look;
    window.held = held;

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (widget == nullptr) {
      return shell::CreateFailure::create;
    }
    window.widget = widget;
    auto* gtk_window = GTK_WINDOW(widget);
    gtk_window_set_title(gtk_window, look->title.c_str());
    const int width = static_cast<int>(std::lround(inner_size ? inner_size->width : look->width));
    const int height = static_cast<int>(std::lround(inner_size ? inner_size->height : look->height));
    gtk_window_set_default_size(gtk_window, width, height);
    if (look->min_width || look->min_height) {
      GdkGeometry geometry{};
      geometry.min_width = static_cast<int>(std::lround(look->min_width.value_or(0)));
      geometry.min_height = static_cast<int>(std::lround(look->min_height.value_or(0)));
      gtk_window_set_geometry_hints(gtk_window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(gtk_window, look->resizable ? TRUE : FALSE);
    gtk_window_set_decorated(gtk_window, look->decorations ? TRUE : FALSE);
    gtk_window_set_keep_above(gtk_window, look->always_on_top ? TRUE : FALSE);
    gtk_window_set_focus_on_map(gtk_window, look->focus ? TRUE : FALSE);
    if (icon_) {
      GdkPixbuf* pixbuf = pixbuf_of(*icon_);
      gtk_window_set_icon(gtk_window, pixbuf);
      g_object_unref(pixbuf);
    }

    if (look->transparent) {
      GdkScreen* screen = gtk_widget_get_screen(widget);
      GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
      if (visual != nullptr && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(widget, visual);
      }
      gtk_widget_set_app_paintable(widget, TRUE);
    }
    if (look->background) {
      window.colour = *look->background;
      window.background = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
      const std::string css = css_background(*look->background);
      gtk_css_provider_load_from_data(window.background.get(), css.c_str(), -1, nullptr);
      gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(window.background.get()),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }

    auto prepared = std::ranges::find_if(prepared_, [label](const auto& page) { return page->label() == label; });
    if (prepared != prepared_.end()) {
      window.page = std::move(*prepared);
      prepared_.erase(prepared);
      if (window.page->stopped()) {
        window.page->restart();
      }
    } else {
      window.page = web_.create_view(window.label, look->page, page_background(*look));
    }
    GtkWidget* view = GTK_WIDGET(window.page->view());
    if (!look->resizable) {
      gtk_widget_set_size_request(view, width, height);
    }
    gtk_container_add(GTK_CONTAINER(widget), view);
    gtk_widget_show(view);
    // A hidden window has no size until it is shown, and its page would be laid out at none and
    // again at its real size once shown. Sized now, the page boots at the size it will show at
    // and draws at once when the window maps. Not the fixed-size widget: sized this early, it
    // no longer followed a drag under a window manager.
    if (look->resizable) {
      size_hidden(window, width, height);
    }
    gtk_application_add_window(application_, gtk_window);

    window.signals.emplace_back(widget, "delete-event", G_CALLBACK(on_delete), &window);
    window.signals.emplace_back(widget, "destroy", G_CALLBACK(on_destroy), &window);
    window.signals.emplace_back(widget, "size-allocate", G_CALLBACK(on_size_allocate), &window);
    if (web_.marking()) {
      window.signals.emplace_back(widget, "map-event", G_CALLBACK(on_map_event), &window);
    }
    if (held) {
      window.signals.emplace_back(view, "load-changed", G_CALLBACK(on_held_load_changed), &window);
    }
    apply_policy(window);
    windows_.push_back(std::move(record));
    return std::nullopt;
  }
}

void GtkWindows::on_held_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  if (!window.held) {
    return;
  }
  if (event == WEBKIT_LOAD_STARTED) {
    // The page loads again (its web process ended): the new one has not been told it stays
    // unseen, so the window leaves at once, and the new process draws once more when loaded.
    stop_warm_up(window);
    window.warmth = Window::Warmth::cold;
  } else if (event == WEBKIT_LOAD_FINISHED && window.warmth == Window::Warmth::cold && window.warm_source == 0) {
    window.warm_source = g_timeout_add(warm_delay_ms, start_warm_up, &window);
  }
}

namespace {

/// Runs `script` in the page of `view`; `done` gets `window`, which it must not touch until
/// `script_ran` has told that the run was not cancelled (the window may be gone by then).
void run_in_page(WebKitWebView* view, const char* script, GCancellable* cancel, GAsyncReadyCallback done,
                 gpointer window) {
  webkit_web_view_call_async_javascript_function(view, script, -1, nullptr, nullptr, nullptr, cancel, done, window);
}

/// Whether the script of `run_in_page` ran (false on an error), or none when it was cancelled.
std::optional<bool> script_ran(GObject* view, GAsyncResult* result) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) {
    g_object_unref(value);
  }
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  const bool ran = error == nullptr;
  g_clear_error(&error);
  return cancelled ? std::nullopt : std::optional(ran);
}

}  // namespace

gboolean GtkWindows::start_warm_up(gpointer data) {
  auto& window = *static_cast<Window*>(data);
  window.warm_source = 0;
  // Only X lets a window be placed away from the screen, out of the window manager's hands.
  if (!window.held || gtk_widget_get_visible(window.widget) != FALSE || !display_is_x11()) {
    return G_SOURCE_REMOVE;
  }
  window.warmth = Window::Warmth::warming;
  window.warm_cancel = GObjectRef<GCancellable>::adopt(g_cancellable_new());
  // The page first learns that it stays unseen; the window maps once the page has booted.
  run_in_page(window.page->view(), "return window.__TALLORA_UNSEEN__.hold();", window.warm_cancel.get(), show_away,
              &window);
  return G_SOURCE_REMOVE;
}

void GtkWindows::show_away(GObject* view, GAsyncResult* result, gpointer data) {
  const auto held_unseen = script_ran(view, result);
  if (!held_unseen) {
    return;
  }
  auto& window = *static_cast<Window*>(data);
  if (!*held_unseen) {
    end_warm_up(window);  // not the page that can be told
    return;
  }
  gtk_widget_realize(window.widget);
  GdkWindow* gdk_window = gtk_widget_get_window(window.widget);
  if (gdk_window == nullptr) {
    end_warm_up(window);
    return;
  }
  gdk_window_get_position(gdk_window, &window.home_x, &window.home_y);
  // Away from every monitor and out of the window manager's hands: no one sees it, no task bar
  // lists it, and it takes no focus.
  gdk_window_set_override_redirect(gdk_window, TRUE);
  window.away = true;
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(window.widget), &width, &height);
  gdk_window_move(gdk_window, -width - away_margin, -height - away_margin);
  gtk_widget_show(window.widget);
  // However the page answers (or not), the window goes back out of sight in time.
  window.warm_source = g_timeout_add(warm_limit_ms, end_warm_up_in_time, &window);
  run_in_page(window.page->view(), "return window.__TALLORA_UNSEEN__.drawn();", window.warm_cancel.get(), after_drawn,
              &window);
}

void GtkWindows::after_drawn(GObject* view, GAsyncResult* result, gpointer data) {
  if (!script_ran(view, result)) {
    return;
  }
  auto& window = *static_cast<Window*>(data);
  // The page has drawn; the view takes its frames a moment later.
  if (window.warm_source != 0) {
    g_source_remove(window.warm_source);
  }
  window.warm_source = g_timeout_add(warm_settle_ms, end_warm_up_in_time, &window);
}

gboolean GtkWindows::end_warm_up_in_time(gpointer data) {
  auto& window = *static_cast<Window*>(data);
  window.warm_source = 0;
  end_warm_up(window);
  return G_SOURCE_REMOVE;
}

void GtkWindows::end_warm_up(Window& window) {
  if (window.warmth != Window::Warmth::warming) {
    return;
  }
  if (window.warm_source != 0) {
    g_source_remove(std::exchange(window.warm_source, 0));
  }
  if (window.warm_cancel) {
    g_cancellable_cancel(window.warm_cancel.get());
    window.warm_cancel.reset();
  }
  GdkWindow* gdk_window = gtk_widget_get_window(window.widget);
  if (gdk_window != nullptr && std::exchange(window.away, false)) {
    gtk_widget_hide(window.widget);
    gdk_window_set_override_redirect(gdk_window, FALSE);
    gdk_window_move(gdk_window, window.home_x, window.home_y);
  }
  window.warmth = Window::Warmth::warm;
}

void GtkWindows::stop_warm_up(Window& window) {
  if (window.warm_source != 0) {
    g_source_remove(std::exchange(window.warm_source, 0));
  }
  end_warm_up(window);
  if (window.warm_cancel) {
    g_cancellable_cancel(window.warm_cancel.get());
    window.warm_cancel.reset();
  }
}

void GtkWindows::apply_policy(Window& window) const {
  const gboolean skip = policy_ == shell::ActivationPolicy::accessory || window.look.skip_taskbar ? TRUE : FALSE;
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window.widget), skip);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window.widget), skip);
}

void GtkWindows::show_stopped(Window& window) {
  if (!window.page->stopped() || window.stopped_message != nullptr) {
    return;
  }
  GtkWidget* view = GTK_WIDGET(window.page->view());
  // The page view keeps its own reference while it is out of the window.
  gtk_container_remove(GTK_CONTAINER(window.widget), view);
  window.stopped_message = stopped_message(window.colour);
  gtk_container_add(GTK_CONTAINER(window.widget), window.stopped_message);
  gtk_widget_show(window.stopped_message);
}

void GtkWindows::resume_page(Window& window) {
  if (window.stopped_message != nullptr) {
    gtk_widget_destroy(std::exchange(window.stopped_message, nullptr));
    GtkWidget* view = GTK_WIDGET(window.page->view());
    gtk_container_add(GTK_CONTAINER(window.widget), view);
    gtk_widget_show(view);
  }
  if (window.page->stopped()) {
    window.page->restart();
  }
}

bool GtkWindows::show_window(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    // Asked for by the user: a page that was left stopped gets one more start.
    resume_page(*window);
    gtk_widget_show(window->widget);
    return true;
  });
}

bool GtkWindows::hide_window(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    gtk_widget_hide(window->widget);
    return true;
  });
}

bool GtkWindows::unminimize_window(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    gtk_window_deiconify(GTK_WINDOW(window->widget));
    return true;
  });
}

bool GtkWindows::focus_window(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    // A real timestamp gets past the window manager's focus-stealing prevention.
    gtk_window_present_with_time(GTK_WINDOW(window->widget), server_time(window->widget));
    return true;
  });
}

bool GtkWindows::focus_web_view(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    gtk_widget_grab_focus(GTK_WIDGET(window->page->view()));
    return true;
  });
}

bool GtkWindows::center_window(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    GdkDisplay* display = gtk_widget_get_display(window->widget);
    GdkWindow* gdk_window = gtk_widget_get_window(window->widget);
    GdkMonitor* monitor = gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window)
                                                : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) {
      monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) {
      return false;
    }
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(window->widget), &width, &height);
    gtk_window_move(GTK_WINDOW(window->widget), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    return true;
  });
}

std::optional<bool> GtkWindows::is_visible(std::string_view label) const {
  return run_on_main([&]() -> std::optional<bool> {
    Window* window = find(label);
    if (window == nullptr) {
      return std::nullopt;
    }
    return gtk_widget_get_visible(window->widget) != FALSE;
  });
}

std::optional<bool> GtkWindows::is_minimized(std::string_view label) const {
  return run_on_main([&]() -> std::optional<bool> {
    Window* window = find(label);
    if (window == nullptr) {
      return std::nullopt;
    }
    return (window_state(window->widget) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  });
}

std::optional<bool> GtkWindows::is_maximized(std::string_view label) const {
  return run_on_main([&]() -> std::optional<bool> {
    Window* window = find(label);
    if (window == nullptr) {
      return std::nullopt;
    }
    return gtk_window_is_maximized(GTK_WINDOW(window->widget)) != FALSE;
  });
}

std::optional<double> GtkWindows::scale_factor(std::string_view label) const {
  return run_on_main([&]() -> std::optional<double> {
    Window* window = find(label);
    if (window == nullptr) {
      return std::nullopt;
    }
    return static_cast<double>(gtk_widget_get_scale_factor(window->widget));
  });
}

std::optional<shell::PhysicalSize> GtkWindows::inner_size(std::string_view label) const {
  return run_on_main([&]() -> std::optional<shell::PhysicalSize> {
    Window* window = find(label);
    if (window == nullptr) {
      return std::nullopt;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(window->widget), &width, &height);
    const int scale = gtk_widget_get_scale_factor(window->widget);
    if (width <= 0 || height <= 0) {
      return std::nullopt;
    }
    return shell::PhysicalSize{static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
  });
}

bool GtkWindows::set_activation_policy(shell::ActivationPolicy policy) {
  return run_on_main([&] {
    policy_ = policy;
    for (const auto& window : windows_) {
      apply_policy(*window);
    }
    return true;
  });
}

bool GtkWindows::unhide_application() { return true; }

std::optional<std::string> GtkWindows::emit(std::optional<std::string_view> label, std::string_view event,
                                            std::string_view payload_json) {
  run_on_main([&] {
    for (const auto& window : windows_) {
      if (!label || window->label == *label) {
        window->page->emit(event, payload_json);
      }
    }
  });
  return std::nullopt;
}

bool GtkWindows::post_to_main(std::function<void()> task) {
  dispatch(std::move(task));
  return true;
}

void GtkWindows::exit_loop(int code) {
  run_on_main([&] { quit_(code); });
}

bool GtkWindows::has_web_view(std::string_view label) const {
  // A window made ahead is the page's own window already: its page paints it.
  return run_on_main([&] { return find_any(label) != nullptr; });
}

bool GtkWindows::set_window_background(std::string_view label, context::Rgba colour) {
  const std::array<std::uint8_t, 4> rgba{colour.red, colour.green, colour.blue, colour.alpha};
  return run_on_main([&] {
    Window* window = find_any(label);
    if (window == nullptr) {
      return false;
    }
    if (!window->background) {
      window->background = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
      gtk_style_context_add_provider(gtk_widget_get_style_context(window->widget),
                                     GTK_STYLE_PROVIDER(window->background.get()),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    window->colour = rgba;
    const std::string css = css_background(rgba);
    return gtk_css_provider_load_from_data(window->background.get(), css.c_str(), -1, nullptr) != FALSE;
  });
}

bool GtkWindows::set_web_view_background(std::string_view label, context::Rgba colour) {
  const std::array<std::uint8_t, 4> rgba{colour.red, colour.green, colour.blue, colour.alpha};
  return run_on_main([&] {
    Window* window = find_any(label);
    if (window == nullptr) {
      return false;
    }
    const GdkRGBA background = to_gdk(rgba);
    webkit_web_view_set_background_color(window->page->view(), &background);
    return true;
  });
}

bool GtkWindows::close_window(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    gtk_window_close(GTK_WINDOW(window->widget));
    return true;
  });
}

bool GtkWindows::start_dragging(std::string_view label) {
  return run_on_main([&] {
    Window* window = find(label);
    if (window == nullptr) {
      return false;
    }
    GdkDisplay* display = gtk_widget_get_display(window->widget);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) {
      return false;
    }
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(window->widget), 1, x, y, gtk_get_current_event_time());
    return true;
  });
}

void GtkWindows::prepare_page(std::string_view label) {
  const bool taken = find(label) != nullptr || find_held(label) != nullptr ||
                     std::ranges::any_of(prepared_, [label](const auto& page) { return page->label() == label; });
  auto look = table_(label);
  if (taken || !look) {
    return;
  }
  prepared_.push_back(web_.create_view(std::string(label), look->page, page_background(*look)));
}

WebKitWebView* GtkWindows::web_view(std::string_view label) const {
  Window* window = find(label);
  return window != nullptr ? window->page->view() : nullptr;
}

gboolean GtkWindows::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  GtkWindows& self = *window.owner;
  if (!self.events_) {
    return FALSE;
  }
  const std::string label = window.label;
  return self.events_(label, shell::windows::WindowEvent::close_requested) == shell::windows::CloseAction::prevent
             ? TRUE
             : FALSE;
}

void GtkWindows::on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<Window*>(data);
  GtkWindows& self = *window->owner;
  const std::string label = window->label;
  if (self.events_) {
    (void)self.events_(label, shell::windows::WindowEvent::destroyed);
  }
  self.forget(window);
}

void GtkWindows::forget(Window* window) {
  auto found = std::ranges::find_if(windows_, [window](const auto& held) { return held.get() == window; });
  if (found == windows_.end()) {
    return;
  }
  auto record = std::move(*found);
  windows_.erase(found);
  stop_warm_up(*record);
  record->signals.clear();
  record->page.reset();
}

gboolean GtkWindows::on_map_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  if (window.warmth == Window::Warmth::warming) {
    return FALSE;  // away from the screen
  }
  window.owner->web_.mark("mapped " + window.label);
  if (window.label == context::MAIN_WINDOW) {
    // The page marks its own moments after it is shown; ask for them once they are set.
    constexpr guint after_ms = 1500;
    g_timeout_add(
        after_ms,
        [](gpointer owner) {
          const auto& self = *static_cast<GtkWindows*>(owner);
          if (const Window* main = self.find(context::MAIN_WINDOW)) {
            self.web_.mark_page_timings(*main->page);
          }
          return G_SOURCE_REMOVE;
        },
        window.owner);
  }
  return FALSE;
}

void GtkWindows::on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  if (width == window.width && height == window.height) {
    return;  // a layout pass without a new size
  }
  const bool first = window.width < 0;
  window.width = width;
  window.height = height;
  if (first) {
    return;  // the size the window was made with is no resize
  }
  GtkWindows& self = *window.owner;
  if (self.events_) {
    const std::string label = window.label;
    (void)self.events_(label, shell::windows::WindowEvent::resized);
  }
}

}  // namespace tallora::desktop
