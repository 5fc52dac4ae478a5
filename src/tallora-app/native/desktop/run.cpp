/*
 * Wires window mode: it builds the application context, the data folder, the saved state and the
 * stored preferences, fills a DesktopConfig with window looks, the embedded file server, the page
 * policy, the icon, folders and test options, and hands it to run_application with a factory for
 * the command layer. These locals stay in run's frame, which outlives the main loop, so the config
 * lambdas and the command layer can refer to them.
 */
#include "desktop/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "desktop/application.hpp"
#include "service/data_folder.hpp"
#include "service/program_path.hpp"
#include "service/saved_state.hpp"
#include "shell/command_host.hpp"
#include "shell/command_table.hpp"
#include "shell/page_policy.hpp"
#include "shell/stored_preferences_port.hpp"

namespace tallora::desktop {

namespace {

// Copies a window row into the desktop's look; the background is set only when the row has a
// colour.
WindowLook look_of(const context::WindowSpec& row) {
  WindowLook look;
  look.page = std::string(row.url);
  look.title = std::string(row.title);
  look.width = row.width;
  look.height = row.height;
  look.min_width = row.minWidth;
  look.min_height = row.minHeight;
  look.resizable = row.resizable;
  look.focus = row.focus;
  look.transparent = row.transparent;
  look.decorations = row.decorations;
  look.always_on_top = row.alwaysOnTop;
  look.skip_taskbar = row.skipTaskbar;
  if (row.backgroundColor) {
    const auto& colour = *row.backgroundColor;
    look.background = std::array<std::uint8_t, 4>{colour.red, colour.green, colour.blue, colour.alpha};
  }
  return look;
}

ServedFile serve(std::string_view path) {
  // The origin's root is the main page itself, not a missing file.
  const auto& asset = context::embedded_asset_or_index(path == "/" ? "/index.html" : path, [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  return {context::decompress(asset), std::string(asset.content_type)};
}

// Only a test's launcher folder changes the options; otherwise the host keeps its defaults.
shell::CommandHostOptions command_options(const RunOptions& options) {
  shell::CommandHostOptions command;
  if (options.launcher_system_folder) {
    command.launcher_places = [folder = *options.launcher_system_folder] {
      shell::LauncherPlaces places = shell::LauncherPlaces::of_process();
      places.system_folder = folder;
      return places;
    };
  }
  return command;
}

/// The pages' commands over the desktop logic: the product's command host. Its end waits for
/// the saves the pages asked for.
class ShellCommandLayer final : public CommandLayer {
public:
  ShellCommandLayer(const context::AppContext& app, const service::SavedState& saved, shell::DesktopApp& desktop,
                    const RunOptions& options)
      : host_(app, saved, desktop, command_options(options)) {}

  // The reply receives whether the command succeeded together with its JSON.
  void handle(PageCall call, PageReply reply) override {
    host_.handle(call.name, std::string_view(call.args_json), shell::Caller{call.window, call.origin},
                 shell::Responder(
                     [reply = std::move(reply)](service::CommandResult answer) { reply(answer.ok(), answer.json()); }));
  }

private:
  shell::CommandHost host_;
};

}  // namespace

int run(int argc, char** argv, const RunOptions& options) {
  // Everything lives in this frame and goes in reverse order once the loop has ended.
  const context::AppContext app_context =
      context::build_app_context(context::embedded_assets(), shell::permission_table());
  const auto data_folder = service::resolve_data_folder();
  const service::SavedState saved_state(data_folder);
  shell::StoredPreferencesPort preferences(saved_state);

  DesktopConfig config;
  // An unknown window label gives no look.
  config.windows = [&app_context](std::string_view label) -> std::optional<WindowLook> {
    const auto* row = app_context.window(label);
    return row != nullptr ? std::optional(look_of(*row)) : std::nullopt;
  };
  config.files = serve;
  config.page_policy = shell::page_policy(app_context.content_security_policy, context::script_hash_sources());
  if (app_context.default_window_icon) {
    const auto& icon = *app_context.default_window_icon;
    config.window_icon = shell::IconImage{icon.width, icon.height, {icon.rgba.begin(), icon.rgba.end()}};
  }
  // When the data folder cannot be resolved, the temporary directory stands in.
  config.data_folder = data_folder.ok() ? data_folder.path : std::filesystem::temp_directory_path();
  const char* home = std::getenv("HOME");
  config.home = home != nullptr ? home : "";
  // Falls back to argv[0], or to "tallora" when argc is 0.
  config.program = service::own_program_path().value_or(std::filesystem::path(argc > 0 ? argv[0] : "tallora"));
  config.automation = options.automation;
  config.automation_name = options.automation_name;
  config.marks = options.marks;

  // The factory captures locals by reference; they outlive the loop because run_application
  // returns before this frame ends.
  return run_application(argc, argv, std::move(config), preferences, [&](shell::DesktopApp& desktop) {
    return std::make_unique<ShellCommandLayer>(app_context, saved_state, desktop, options);
  });
}

}  // namespace tallora::desktop
