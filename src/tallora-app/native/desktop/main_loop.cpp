/*
 * Records which thread runs the GTK loop and queues tasks onto it as one-shot idle callbacks;
 * run_task owns each heap std::function and deletes it after its one run.
 */
#include "desktop/main_loop.hpp"

#include <glib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace tallora::desktop {

namespace {

// A default id matches no thread, so nothing counts as main before adopt_main_thread.
std::atomic<std::thread::id> main_thread_id{};

gboolean run_task(gpointer data) {
  const std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
  (*task)();
  return G_SOURCE_REMOVE;
}

}  // namespace

void adopt_main_thread() { main_thread_id.store(std::this_thread::get_id()); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void dispatch(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), nullptr);
}

}  // namespace tallora::desktop
