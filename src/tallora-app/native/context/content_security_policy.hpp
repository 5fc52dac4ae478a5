// The content-security policy sent with every page.
#pragma once

#include <string_view>

namespace tallora::context {

/// The application's own origin: the custom scheme that serves the embedded pages.
inline constexpr std::string_view APP_ORIGIN = "tallora://localhost";

/// The IPC origin named in connect-src.
inline constexpr std::string_view IPC_ORIGIN = "http://ipc.localhost";

/// Scripts only from the own origin, inline styles allowed (pages set custom properties in style
/// attributes), images from the own origin and the asset scheme, connections to nothing on the
/// network, and no form submitted anywhere (default-src does not cover forms; a dialog's form
/// submits nowhere and still closes it). The page server appends one hash source per script file
/// to script-src.
inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; "
    "connect-src 'self' ipc: http://ipc.localhost; "
    "img-src 'self' asset:; "
    "style-src 'self' 'unsafe-inline'; "
    "script-src 'self'; "
    "form-action 'none'";

}  // namespace tallora::context
