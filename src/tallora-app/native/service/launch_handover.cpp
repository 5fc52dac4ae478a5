/*
 * Passes a second launch's arguments to the instance already listening for the same session bus,
 * over a Unix stream socket. socket_path names the socket after a hash of
 * DBUS_SESSION_BUS_ADDRESS, so every launch on one bus computes the same path. listen_at binds
 * that path for the listening side, and peer_is_own_user checks each accepted peer. hand_over
 * connects, sends encode's bytes, closes its write side and waits for the single `taken` byte.
 * decode reverses encode: the magic header line, then each argument ended by a NUL byte.
 */
#include "service/launch_handover.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "service/data_folder.hpp"

namespace tallora::service::handover {

namespace {

constexpr std::string_view magic = "tallora-launch 1\n";

// Hashes the bus address so the socket name has a fixed length whatever the address holds. Each
// byte is widened as unsigned before the xor, so bytes above 0x7F are not sign-extended.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Fills all 16 digits from the last slot backwards, taking the low nibble each time, so the result
// is zero-padded: 0x1f gives fourteen zeros then "1f".
std::string hex(std::uint64_t value) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    value >>= 4;
  }
  return text;
}

bool fill_address(const std::filesystem::path& path, sockaddr_un& address) {
  const std::string& text = path.native();
  // sun_path must also hold the terminating NUL, so a path of exactly sizeof(sun_path) bytes is
  // refused rather than truncated.
  if (text.size() >= sizeof(address.sun_path)) {
    return false;
  }
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // Copies size()+1 bytes to bring the NUL along; the memset has already zeroed the rest of the
  // address.
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

/// Retries a call that a signal interrupted.
template <typename Call>
auto again(Call call) {
  // Only an EINTR failure repeats; any other negative result returns at once with errno left for
  // the caller.
  auto result = call();
  while (result < 0 && errno == EINTR) {
    result = call();
  }
  return result;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE failure, instead of a SIGPIPE that
    // would end the process.
    const ssize_t wrote = again([&] { return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    // A send that writes zero bytes also ends the loop as a failure, so it cannot spin forever.
    if (wrote <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> socket_path() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') {
    return std::nullopt;
  }
  // Two launches with the same bus address get the same name; different buses get different names
  // unless their hashes collide.
  const std::string name = "com.tallora.app-" + hex(fnv1a(bus)) + ".socket";
  std::filesystem::path path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime directory is used; an unset, empty or relative value falls back to
  // the data folder.
  if (runtime != nullptr && *runtime == '/') {
    path = std::filesystem::path(runtime) / name;
  } else {
    const auto folder = resolve_data_folder();
    if (!folder.ok()) {
      return std::nullopt;
    }
    path = folder.path / name;
  }
  sockaddr_un address{};
  // The length is checked here, so socket_path never answers a path that hand_over or listen_at
  // would then refuse; the filled address itself is discarded.
  if (!fill_address(path, address)) {
    return std::nullopt;
  }
  return path;
}

std::string encode(std::span<const std::string> arguments) {
  std::string request(magic);
  for (const auto& argument : arguments) {
    request += argument;
    request += '\0';
  }
  return request;
}

std::optional<std::vector<std::string>> decode(std::string_view request) {
  if (!request.starts_with(magic)) {
    return std::nullopt;
  }
  request.remove_prefix(magic.size());
  std::vector<std::string> arguments;
  while (!request.empty()) {
    const auto end = request.find('\0');
    // An argument without its closing NUL means the request was cut short, so the whole request is
    // refused rather than keeping the arguments before it. A request that is only the header
    // decodes to an empty list.
    if (end == std::string_view::npos) {
      return std::nullopt;  // cut short
    }
    arguments.emplace_back(request.substr(0, end));
    request.remove_prefix(end + 1);
  }
  return arguments;
}

bool hand_over(std::span<const std::string> arguments, int wait_ms) {
  const auto path = socket_path();
  sockaddr_un address{};
  if (!path || !fill_address(*path, address)) {
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  bool done = false;
  // No listener (nothing there, or a stale socket) refuses at once.
  if (again([&] { return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)); }) == 0 &&
      write_all(fd, encode(arguments)) && ::shutdown(fd, SHUT_WR) == 0) {
    // The write side was shut down first, so the instance can read to end of stream to know the
    // request is complete.
    pollfd wait{fd, POLLIN, 0};
    char answer = 0;
    // Succeeds only when poll reports the descriptor ready, recv reads exactly one byte, and that
    // byte is `taken`. A timeout, a closed connection or any other byte leaves done false.
    done = again([&] { return ::poll(&wait, 1, wait_ms); }) == 1 &&
           again([&] { return ::recv(fd, &answer, 1, 0); }) == 1 && answer == taken;
  }
  ::close(fd);
  return done;
}

int listen_at(const std::filesystem::path& path) {
  sockaddr_un address{};
  if (!fill_address(path, address)) {
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return -1;
  }
  // The caller owns the session, so whatever is at the path belongs to no live instance.
  (void)::unlink(path.c_str());
  // Only this user may connect (and the instance checks each peer as well).
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  // The descriptor is non-blocking, so an accept on it returns at once when no launch is waiting;
  // up to 8 connections may wait in the backlog.
  return fd;
}

bool peer_is_own_user(int connection) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  // SO_PEERCRED reports the credentials the peer had when it connected; a failed lookup counts as
  // a different user.
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace tallora::service::handover
