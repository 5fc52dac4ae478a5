/*
 * Accepts local socket connections from later launches on the GLib main loop, reads each request
 * without blocking, and hands the decoded arguments to launched_. on_listener accepts every
 * waiting peer of the same user and gives each a Connection with its own fd watch; on_connection
 * collects bytes until end of stream, an error or the size limit, then finish decodes, replies
 * with one byte, closes and drops the Connection. connections_ owns them all; the destructor
 * removes the watches, closes the fds and unlinks the socket path.
 */
#include "desktop/launch_listener.hpp"

#include <algorithm>
#include <cerrno>

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include "service/launch_handover.hpp"

namespace tallora::desktop {

struct LaunchListener::Connection {
  LaunchListener* owner = nullptr;
  int fd = -1;
  unsigned source = 0;
  std::string request;
};

LaunchListener::LaunchListener(std::filesystem::path path,
                               std::function<void(const std::vector<std::string>&)> launched)
    : path_(std::move(path)), launched_(std::move(launched)) {
  // A negative fd means no socket: nothing is watched and the destructor unlinks nothing.
  fd_ = service::handover::listen_at(path_);
  if (fd_ >= 0) {
    source_ = g_unix_fd_add(fd_, G_IO_IN, &LaunchListener::on_listener, this);
  }
}

LaunchListener::~LaunchListener() {
  for (const auto& connection : connections_) {
    g_source_remove(connection->source);
    ::close(connection->fd);
  }
  if (fd_ >= 0) {
    g_source_remove(source_);
    ::close(fd_);
    (void)::unlink(path_.c_str());
  }
}

gboolean LaunchListener::on_listener(gint fd, GIOCondition, gpointer self) {
  auto& listener = *static_cast<LaunchListener*>(self);
  for (;;) {
    const int accepted = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0) {
      break;  // EAGAIN: every waiting launch taken
    }
    if (!service::handover::peer_is_own_user(accepted)) {
      ::close(accepted);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->owner = &listener;
    connection->fd = accepted;
    // Accepted sockets are nonblocking, so the recv loop ends with EAGAIN instead of stalling the
    // main loop.
    connection->source = g_unix_fd_add(accepted, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                       &LaunchListener::on_connection, connection.get());
    listener.connections_.push_back(std::move(connection));
  }
  return G_SOURCE_CONTINUE;
}

gboolean LaunchListener::on_connection(gint fd, GIOCondition, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got > 0) {
      connection->request.append(buffer, static_cast<std::size_t>(got));
      if (connection->request.size() > service::handover::max_request_bytes) {
        // finish destroys the Connection, so it is not touched afterwards and the watch is ended
        // by returning G_SOURCE_REMOVE.
        connection->owner->finish(connection, false);
        return G_SOURCE_REMOVE;
      }
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
      return G_SOURCE_CONTINUE;
    }
    // The end of the request (or a broken connection).
    connection->owner->finish(connection, got == 0);
    return G_SOURCE_REMOVE;
  }
}

void LaunchListener::finish(Connection* connection, bool complete) {
  // A request cut off by an error or over the limit, or one that fails to decode, launches nothing
  // and gets no reply.
  const auto arguments = complete ? service::handover::decode(connection->request) : std::nullopt;
  if (arguments) {
    launched_(*arguments);
    // The second launch ends once told; a peer that went away meanwhile loses nothing.
    (void)::send(connection->fd, &service::handover::taken, 1, MSG_NOSIGNAL);
  }
  ::close(connection->fd);
  std::erase_if(connections_, [connection](const auto& held) { return held.get() == connection; });
}

}  // namespace tallora::desktop
