// The running instance's end of the launch handover (service/launch_handover.hpp): second
// launches' arguments, read on the main loop without blocking it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

namespace tallora::desktop {

class LaunchListener {
public:
  /// Listens at `path` and calls `launched` on the main thread with each second launch's
  /// arguments (its program path first). Without a socket it listens nowhere: second launches
  /// then reach the instance through the session bus.
  LaunchListener(std::filesystem::path path, std::function<void(const std::vector<std::string>&)> launched);
  LaunchListener(const LaunchListener&) = delete;
  LaunchListener& operator=(const LaunchListener&) = delete;
  ~LaunchListener();

private:
  struct Connection;
  static gboolean on_listener(gint fd, GIOCondition condition, gpointer self);
  static gboolean on_connection(gint fd, GIOCondition condition, gpointer connection);
  void finish(Connection* connection, bool complete);

  std::filesystem::path path_;
  std::function<void(const std::vector<std::string>&)> launched_;
  int fd_ = -1;
  unsigned source_ = 0;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace tallora::desktop
