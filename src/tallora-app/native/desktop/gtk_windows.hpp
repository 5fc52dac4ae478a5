// The window primitives over GTK: one GtkWindow holding one web view per label, made
// from the window table, with its events passed to the window layer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/gobject_ref.hpp"
#include "desktop/web_content.hpp"
#include "shell/tray_menu.hpp"
#include "shell/window_layer.hpp"
#include "shell/window_platform.hpp"

namespace tallora::desktop {

/// What GTK needs of a window-table row.
struct WindowLook {
  std::string page;  ///< the page, relative to the application's origin
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool resizable = true;
  bool focus = true;  ///< takes the focus when it is mapped
  bool transparent = false;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  std::optional<std::array<std::uint8_t, 4>> background;  ///< red, green, blue, alpha
};

/// The row of the window table with a label, or none.
using WindowTable = std::function<std::optional<WindowLook>(std::string_view label)>;
/// The window layer's handler of window events.
using WindowEventSink =
    std::function<shell::windows::CloseAction(std::string_view label, shell::windows::WindowEvent event)>;

class GtkWindows final : public shell::WindowPlatform {
public:
  /// `quit` ends the main loop with an exit code.
  GtkWindows(GtkApplication* application, WebContent& web, WindowTable table, std::optional<shell::IconImage> icon,
             std::function<void(int)> quit);
  GtkWindows(const GtkWindows&) = delete;
  GtkWindows& operator=(const GtkWindows&) = delete;
  ~GtkWindows() override;

  void set_event_sink(WindowEventSink sink) { events_ = std::move(sink); }

  std::optional<shell::WindowRowLimits> window_row(std::string_view label) const override;
  bool window_exists(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  std::optional<shell::CreateFailure> create_window(std::string_view label,
                                                    std::optional<shell::LogicalSize> inner_size) override;
  bool show_window(std::string_view label) override;
  bool hide_window(std::string_view label) override;
  bool unminimize_window(std::string_view label) override;
  bool focus_window(std::string_view label) override;
  bool focus_web_view(std::string_view label) override;
  bool center_window(std::string_view label) override;
  bool close_window(std::string_view label) override;
  bool start_dragging(std::string_view label) override;
  bool has_web_view(std::string_view label) const override;
  bool set_window_background(std::string_view label, context::Rgba colour) override;
  bool set_web_view_background(std::string_view label, context::Rgba colour) override;
  std::optional<bool> is_visible(std::string_view label) const override;
  std::optional<bool> is_minimized(std::string_view label) const override;
  std::optional<bool> is_maximized(std::string_view label) const override;
  std::optional<double> scale_factor(std::string_view label) const override;
  std::optional<shell::PhysicalSize> inner_size(std::string_view label) const override;
  bool set_activation_policy(shell::ActivationPolicy policy) override;
  bool unhide_application() override;
  std::optional<std::string> emit(std::optional<std::string_view> label, std::string_view event,
                                  std::string_view payload_json) override;
  bool post_to_main(std::function<void()> task) override;
  void exit_loop(int code) override;

  /// The web view of the window; null when there is none. Main thread only.
  WebKitWebView* web_view(std::string_view label) const;

  /// Starts loading the page of the window `label` before the window is made, which takes the
  /// page when it is: the web process launches while the rest of the start-up runs. Main
  /// thread only; a label without a row, or with a window or page already, is left alone.
  void prepare_page(std::string_view label);
  /// Makes the window `label` hidden at `inner_size` with its page loading, ahead of the window
  /// layer asking for it: the window layer sees no such window until it creates it, which then
  /// takes this one as it is, its page booted. Main thread only.
  void prepare_window(std::string_view label, std::optional<shell::LogicalSize> inner_size);

private:
  struct Window;
  Window* find(std::string_view label) const;
  Window* find_held(std::string_view label) const;
  /// Made ahead or not: for what a page does to its own window.
  Window* find_any(std::string_view label) const;
  std::optional<shell::CreateFailure> make_window(std::string_view label, std::optional<shell::LogicalSize> inner_size,
                                                  bool held);
  static void size_hidden(Window& window, int width, int height);
  static void on_held_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer window);
  static gboolean start_warm_up(gpointer window);
  static void show_away(GObject* view, GAsyncResult* result, gpointer window);
  static void after_drawn(GObject* view, GAsyncResult* result, gpointer window);
  static gboolean end_warm_up_in_time(gpointer window);
  static void end_warm_up(Window& window);
  /// Ends a showing away from the screen now, and forgets one still to come.
  static void stop_warm_up(Window& window);
  void apply_policy(Window& window) const;
  void forget(Window* window);
  /// Puts a message in place of a view whose page was left stopped, and back again.
  static void show_stopped(Window& window);
  static void resume_page(Window& window);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_size_allocate(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer self);

  GtkApplication* application_;
  WebContent& web_;
  WindowTable table_;
  std::optional<shell::IconImage> icon_;
  std::function<void(int)> quit_;
  WindowEventSink events_;
  shell::ActivationPolicy policy_ = shell::ActivationPolicy::regular;
  std::vector<std::unique_ptr<Window>> windows_;     // main thread only
  std::vector<std::unique_ptr<PageView>> prepared_;  // pages waiting for their window; main thread only
};

}  // namespace tallora::desktop
