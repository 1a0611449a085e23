#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reading update files and writing staged packages. Paths are absolute: the run never moves the
// process's current folder, so nothing depends on where a failed step left it.

// The whole file; nullopt when it cannot be opened or read whole, or is empty (an empty update
// file is refused like an unreadable one: the device never gets a header without data).
std::optional<std::vector<std::uint8_t>> LoadUpdateFile(const std::string& path);

// Creates or truncates the file and writes the bytes; false when it cannot be created or written.
bool WriteStagedFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The staging folder inside the update folder, created when missing; false when it cannot be.
bool EnsureStagingFolder(const std::string& folder);
