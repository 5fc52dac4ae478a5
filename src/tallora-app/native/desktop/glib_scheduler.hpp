// Delayed tasks as GLib timeouts on the default main context.
#pragma once

#include <chrono>
#include <functional>
#include <set>

#include <glib.h>

#include "shell/scheduler.hpp"

namespace tallora::desktop {

/// Each task is a one-shot timeout on the main loop. Tasks still waiting when the scheduler is
/// destroyed are removed unrun. Main thread only.
class GlibScheduler final : public shell::Scheduler {
public:
  GlibScheduler() = default;
  GlibScheduler(const GlibScheduler&) = delete;
  GlibScheduler& operator=(const GlibScheduler&) = delete;
  ~GlibScheduler() override;

  void after(std::chrono::milliseconds delay, std::function<void()> task) override;

private:
  struct Pending;
  static gboolean fire(gpointer data);
  static void release(gpointer data);

  std::set<guint> waiting_;
};

}  // namespace tallora::desktop
