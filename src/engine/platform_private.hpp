// What the files of the platform layer share: the system's headers, the
// text of an errno value, an open file's measure, and the last lines of a
// small file another program may have put in place of ours.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "engine/file_bytes.hpp"

#ifdef _WIN32
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <fcntl.h>
#  include <io.h>
#  include <share.h>
#  include <sys/stat.h>
#else
#  include <fcntl.h>
#  include <sys/file.h>
#  include <sys/mman.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace engine::platform::detail {

// The text of an errno value.
std::string errno_text(int err);

// An open file as the system hands it out.
#ifdef _WIN32
using NativeFile = HANDLE;
#else
using NativeFile = int;
#endif

// The measure of an open file; none when the system cannot tell (errno, or
// the last error on Windows, says why).
std::optional<FileStamp> stamp_of(NativeFile file);

// The whole lines at the end of the regular file open as `file` that fit in
// `max_bytes`, read from where they start (the file's own position is left
// alone). Anything but a regular file fails unread: a folder, a pipe or a
// device in a file's place has no end to trust.
std::expected<std::string, std::string> last_lines(NativeFile file, std::size_t max_bytes);

}  // namespace engine::platform::detail
