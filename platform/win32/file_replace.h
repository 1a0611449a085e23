#pragma once

#include <filesystem>
#include <string_view>

namespace win32 {

// Replaces the file's content with `bytes` so that a reader, or the disk after a crash or a kill,
// sees the old content or the new one, never a mix: the bytes go to a new file beside it, reach
// the disk, and the new file is renamed over the old one. A new file gets the old one's
// permissions. False, with errno set, when the file cannot be replaced; the old one is then kept.
bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes);

} // namespace win32
