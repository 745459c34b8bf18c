// File names given as file: URIs (RFC 8089), as a drop's text/uri-list and
// a file manager's "open with" give them: the path's %XX decoded to the
// very bytes the file system holds, whether they are UTF-8 or not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deskloop::linux_platform {

// True for a URI of the file scheme, in any case ("file:", "FILE:").
bool IsFileUri(std::string_view text);

// The local path a file URI names: "file:///p", "file:/p", "file://localhost/p"
// or this machine's own host name; a query or fragment is not the path's.
// Nothing for another host, a path that is not absolute, a broken %XX or an
// encoded NUL.
std::optional<std::string> LocalPathOfFileUri(std::string_view uri);

// The local files of a text/uri-list (RFC 2483: one URI a line, CRLF or LF,
// '#' lines comments), in its order; other URIs are left out.
std::vector<std::string> LocalFilesOfUriList(std::string_view list);

}  // namespace deskloop::linux_platform
