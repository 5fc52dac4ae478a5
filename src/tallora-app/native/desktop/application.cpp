#include "desktop/application.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/glib_scheduler.hpp"
#include "desktop/indicator_tray.hpp"
#include "desktop/keybinder_hotkeys.hpp"
#include "desktop/launch_listener.hpp"
#include "desktop/main_loop.hpp"
#include "desktop/rendering.hpp"
#include "identity.hpp"
#include "service/launch_handover.hpp"
#include "shell/startup.hpp"
#include "shell/tray_menu.hpp"
#include "shell/window_layer.hpp"
#include "tallora-core/invariant.hpp"

namespace tallora::desktop {

namespace {

/// Hands addresses to the desktop's default handler (GIO).
class DefaultLinkOpener final : public shell::LinkOpener {
public:
  std::optional<std::string> open(std::string_view url) override { return open_with_default_handler(std::string(url)); }
};

/// The main page's boot reads the capabilities, preferences and workspace first thing: they go
/// out with the page, read when it is requested, instead of one round trip each after its scripts.
std::vector<std::string> served_answers(std::string_view label, std::string_view path) {
  if (label == context::MAIN_WINDOW && path == "/index.html") {
    return {"platform_capabilities", "load_preferences", "load_workspace"};
  }
  return {};
}

/// Everything the running application holds, made once the toolkit is up.
class Runtime {
public:
  Runtime(GtkApplication* application, DesktopConfig config, shell::PreferencesPort& preferences, CommandWiring& wiring)
      : config_(std::move(config)),
        web_(
            config_.files, config_.page_policy,
            [this](PageCall call, PageReply reply) { commands_->handle(std::move(call), std::move(reply)); },
            [](const std::string& uri) { (void)open_with_default_handler(uri); },
            WebOptions{(config_.data_folder).string(), config_.automation, config_.automation_name, config_.marks,
                       served_answers}),
        windows_(application, web_, config_.windows, config_.window_icon,
                 [application, this](int code) {
                   exit_code_ = code;
                   g_application_quit(G_APPLICATION(application));
                 }),
        tray_(config_.data_folder, [this](const std::string& id) { shell::windows::handle_tray_menu(app_, id); }),
        hotkeys_([this] { shell::shortcuts::on_widget_shortcut(app_, shell::shortcuts::HotkeyState::pressed); }),
        registrar_(hotkeys_),
        login_item_(config_.home, config_.program),
        app_(shell::DesktopHooks{windows_, tray_, hotkeys_, registrar_, login_item_, links_, preferences, scheduler_},
             config_.window_icon) {
    windows_.set_event_sink([this](std::string_view label, shell::windows::WindowEvent event) {
      return shell::windows::handle_window_event(app_, label, event);
    });
    commands_ = wiring(app_);
  }

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  // The members go in reverse order: the command layer first (its workers finish their tasks),
  // then the desktop logic and its timers, then the platform parts: tray, windows, web content.
  ~Runtime() = default;

  shell::DesktopApp& app() { return app_; }
  GtkWindows& windows() { return windows_; }
  int exit_code() const { return exit_code_; }

private:
  DesktopConfig config_;
  WebContent web_;
  GtkWindows windows_;
  IndicatorTray tray_;
  KeybinderHotkeys hotkeys_;
  shell::shortcuts::ShellRegistrar registrar_;
  shell::LoginItem login_item_;
  DefaultLinkOpener links_;
  GlibScheduler scheduler_;
  shell::DesktopApp app_;
  std::unique_ptr<CommandLayer> commands_;
  int exit_code_ = 0;
};

struct Launch {
  DesktopConfig config;
  shell::PreferencesPort* preferences;
  CommandWiring wiring;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<LaunchListener> launches;
};

std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
  gint count = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &count);
  std::vector<std::string> arguments(argv, argv + count);
  g_strfreev(argv);
  return arguments;
}

int on_command_line(GApplication* application, GApplicationCommandLine* command_line, gpointer data) {
  auto& launch = *static_cast<Launch*>(data);
  const auto arguments = arguments_of(command_line);
  if (g_application_command_line_get_is_remote(command_line) != FALSE) {
    if (launch.runtime) {
      shell::startup::on_second_instance(launch.runtime->app(), arguments);
    }
    return 0;
  }
  // The tray keeps the running instance alive without windows; a second launch holds nothing.
  g_application_hold(application);
  const StartupMarks marks = launch.config.marks;
  if (marks) {
    marks("gtk-ready");
  }
  launch.runtime = std::make_unique<Runtime>(GTK_APPLICATION(application), std::move(launch.config),
                                             *launch.preferences, launch.wiring);
  // The main page starts loading first, and its web process launches while the setup installs
  // the tray, shortcut and login item. Its window is still made where the setup makes it. After
  // a login start the window is made ahead, hidden, out of the window layer's sight: when the
  // user summons it, its page has booted and showing it costs a map.
  if (std::ranges::find(arguments, shell::startup::minimized_argument) == arguments.end()) {
    launch.runtime->windows().prepare_page(context::MAIN_WINDOW);
  } else {
    auto& app = launch.runtime->app();
    launch.runtime->windows().prepare_window(context::MAIN_WINDOW,
                                             shell::windows::creation_size(app, context::MAIN_WINDOW));
  }
  if (auto error = shell::startup::setup(launch.runtime->app(), arguments)) {
    const std::string message = "failed to run Tallora: " + *error;
    invariant_failure(message.c_str());
  }
  // Second launches hand their arguments over here before they load the toolkit; those that
  // find no socket still come through the session bus, as above.
  if (auto path = service::handover::socket_path()) {
    launch.launches = std::make_unique<LaunchListener>(*path, [&launch](const std::vector<std::string>& second) {
      shell::startup::on_second_instance(launch.runtime->app(), second);
    });
  }
  if (marks) {
    marks("setup-done");
  }
  return 0;
}

void on_activate(GApplication*, gpointer data) {
  auto& launch = *static_cast<Launch*>(data);
  if (launch.runtime) {
    shell::startup::on_run_event(launch.runtime->app(), shell::startup::RunEvent::reopen);
  }
}

}  // namespace

std::optional<std::string> open_with_default_handler(const std::string& uri) {
  GError* error = nullptr;
  GAppLaunchContext* context = new_launch_context();
  const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), context, &error);
  g_object_unref(context);
  if (launched != FALSE) {
    return std::nullopt;
  }
  std::string message = error != nullptr ? error->message : "no handler";
  g_clear_error(&error);
  return message;
}

int run_application(int argc, char** argv, DesktopConfig config, shell::PreferencesPort& preferences,
                    CommandWiring wiring) {
  // While the process has one thread: the environment is the web processes' to inherit.
  (void)choose_rasterizer();
  adopt_main_thread();
  // The tray and the global shortcut are X11 facilities.
  gdk_set_allowed_backends("x11,*");
  Launch launch{std::move(config), &preferences, std::move(wiring), nullptr, nullptr};
  const std::string id(APP_IDENTIFIER);
  GtkApplication* application = gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(application, "command-line", G_CALLBACK(on_command_line), &launch);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &launch);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  const int code = launch.runtime ? launch.runtime->exit_code() : status;
  launch.launches.reset();
  launch.runtime.reset();
  g_object_unref(application);
  return code;
}

}  // namespace tallora::desktop
