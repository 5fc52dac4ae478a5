#include "desktop/glib_scheduler.hpp"

#include <utility>

namespace tallora::desktop {

struct GlibScheduler::Pending {
  GlibScheduler* owner;
  std::function<void()> task;
  guint source = 0;
};

GlibScheduler::~GlibScheduler() {
  // Removing a source releases its task; copy first, as release edits the set.
  const std::set<guint> waiting = waiting_;
  for (const guint source : waiting) g_source_remove(source);
}

void GlibScheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto* pending = new Pending{this, std::move(task)};
  pending->source = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), fire, pending, release);
  waiting_.insert(pending->source);
}

gboolean GlibScheduler::fire(gpointer data) {
  auto& pending = *static_cast<Pending*>(data);
  pending.task();
  return G_SOURCE_REMOVE;
}

void GlibScheduler::release(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->owner->waiting_.erase(pending->source);
  delete pending;
}

}  // namespace tallora::desktop
