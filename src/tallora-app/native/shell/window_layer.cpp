#include "shell/window_layer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/desktop_app.hpp"
#include "shell/dock_policy.hpp"

namespace tallora::shell::windows {

namespace {

std::string with_label(std::string_view before, std::string_view label, std::string_view after) {
  std::string text(before);
  text += label;
  text += after;
  return text;
}

/// The stored main-window size over the row's minimum, or none to keep the row's size.
std::optional<LogicalSize> stored_main_size(const DesktopApp& app, const WindowRowLimits& row) {
  auto stored = app.preferences.load();
  if (!stored || !stored->main_window_width || !stored->main_window_height) {
    return std::nullopt;
  }
  const double min_width = row.min_width.value_or(min_saved_width);
  const double min_height = row.min_height.value_or(min_saved_height);
  return LogicalSize{
      static_cast<std::uint32_t>(std::max(min_width, static_cast<double>(*stored->main_window_width))),
      static_cast<std::uint32_t>(std::max(min_height, static_cast<double>(*stored->main_window_height)))};
}

}  // namespace

std::optional<LogicalSize> creation_size(const DesktopApp& app, std::string_view label) {
  if (label != context::MAIN_WINDOW) {
    return std::nullopt;
  }
  auto row = app.platform.window_row(label);
  return row ? stored_main_size(app, *row) : std::nullopt;
}

MaybeError ensure(DesktopApp& app, std::string_view label) {
  if (app.platform.window_exists(label)) {
    return std::nullopt;
  }
  if (!app.platform.window_row(label)) {
    return with_label("Tallora has no ", label, " window configuration.");
  }
  if (auto failure = app.platform.create_window(label, creation_size(app, label))) {
    return *failure == CreateFailure::prepare ? "Tallora could not prepare its window."
                                              : "Tallora could not create its window.";
  }
  return std::nullopt;
}

MaybeError show(DesktopApp& app, std::string_view label) {
  (void)claim_reveal(app);
  if (auto error = ensure(app, label)) {
    return error;
  }
  apply_shown_window_policy(app);
  if (!app.platform.show_window(label)) {
    return "Tallora could not show its window.";
  }
  (void)app.platform.unminimize_window(label);
  if (!app.platform.focus_window(label)) {
    return "Tallora could not focus its window.";
  }
  (void)app.platform.focus_web_view(label);
  return std::nullopt;
}

MaybeError hide(DesktopApp& app, std::string_view label) {
  (void)claim_reveal(app);
  if (!app.platform.window_exists(label)) {
    return with_label("Tallora has no ", label, " window.");
  }
  if (!app.platform.hide_window(label)) {
    return "Tallora could not hide its window.";
  }
  apply_dock_policy(app);
  return std::nullopt;
}

MaybeError prepare_widget(DesktopApp& app) {
  if (auto error = ensure(app, context::WIDGET_WINDOW)) {
    return error;
  }
  // A widget on screen is warm already, and a warm-up arriving late must not pull it away from
  // where the user has just dragged it.
  if (app.platform.is_visible(context::WIDGET_WINDOW).value_or(false)) {
    return std::nullopt;
  }
  if (!app.platform.center_window(context::WIDGET_WINDOW)) {
    return "Tallora could not position the widget.";
  }
  return std::nullopt;
}

bool claim_reveal(DesktopApp& app) { return app.reveal && app.reveal->claim(); }

void install(DesktopApp& app, std::string label) {
  app.scheduler.after(reveal_fallback_delay, [&app, label = std::move(label)] {
    if (claim_reveal(app)) {
      (void)show(app, label);
    }
  });
}

void schedule_widget_warmup(DesktopApp& app) {
  app.scheduler.after(widget_warmup_delay, [&app] { (void)prepare_widget(app); });
}

CloseAction handle_window_event(DesktopApp& app, std::string_view label, WindowEvent event) {
  if (label == context::MAIN_WINDOW) {
    if (event == WindowEvent::resized) {
      if (auto size = logical_size(app.platform, label)) {
        app.size_saver.queue(*size);
      }
    } else if (event == WindowEvent::close_requested || event == WindowEvent::destroyed) {
      app.size_saver.discard_pending();
      if (auto size = logical_size(app.platform, label)) {
        store_size(app.preferences, *size);
      }
    }
  }
  if (label == context::MAIN_WINDOW && event == WindowEvent::destroyed) {
    // Closing the calculator without "Keep running in the tray" quits it.
    app.platform.exit_loop(0);
    return CloseAction::proceed;
  }
  if (event != WindowEvent::close_requested) {
    return CloseAction::proceed;
  }
  const bool close_to_tray = [&app] {
    auto stored = app.preferences.load();
    return stored && stored->close_to_tray;
  }();
  if (label == context::WIDGET_WINDOW || (label == context::MAIN_WINDOW && close_to_tray)) {
    (void)hide(app, label);
    return CloseAction::prevent;
  }
  return CloseAction::proceed;
}

void frontend_ready(DesktopApp& app) {
  if (claim_reveal(app)) {
    (void)show(app, context::MAIN_WINDOW);
  }
}

MaybeError center_widget(DesktopApp& app) {
  if (!app.platform.window_exists(context::WIDGET_WINDOW)) {
    return std::nullopt;
  }
  if (!app.platform.center_window(context::WIDGET_WINDOW)) {
    return "Tallora could not position the widget.";
  }
  return std::nullopt;
}

MaybeError close(DesktopApp& app, std::string_view label) {
  if (!app.platform.close_window(label)) {
    return with_label("Tallora has no ", label, " window.");
  }
  return std::nullopt;
}

MaybeError start_dragging(DesktopApp& app, std::string_view label) {
  if (!app.platform.start_dragging(label)) {
    return "Tallora could not move its window.";
  }
  return std::nullopt;
}

}  // namespace tallora::shell::windows
