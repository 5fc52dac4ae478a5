// A second launch in window mode hands its arguments to the instance already running in the
// session over a Unix socket, before it loads any GUI library. The instance's ownership of its
// session-bus name stays the rule of one instance per session; the socket only spares a second
// launch the toolkit and the bus.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tallora::service::handover {

/// The largest request a running instance reads; a longer one is dropped.
inline constexpr std::size_t max_request_bytes = 64 * 1024;

/// Where the instance of this session listens: in XDG_RUNTIME_DIR when it is set, else in the
/// data folder, named after the session bus's address (the single-instance domain). None when
/// the session has no bus address, no such folder can be named, or the path is too long for a
/// socket.
std::optional<std::filesystem::path> socket_path();

/// The request's bytes for `arguments` (the program path first), and back; parsing answers none
/// for bytes that are not such a request.
std::string encode(std::span<const std::string> arguments);
std::optional<std::vector<std::string>> decode(std::string_view request);

/// Run by a second launch: true when a running instance took `arguments`; false when none
/// listens (or it did not answer within `wait_ms`), and the caller starts as usual.
bool hand_over(std::span<const std::string> arguments, int wait_ms = 2000);

/// Run by the instance that owns the session: binds a fresh listening socket at `path` (an
/// earlier instance's stale one is replaced), non-blocking; answers its descriptor or -1.
int listen_at(const std::filesystem::path& path);

/// Whether the peer of an accepted connection runs as this process's user.
bool peer_is_own_user(int connection);

/// The one byte that tells a second launch its arguments were taken.
inline constexpr char taken = '\n';

}  // namespace tallora::service::handover
