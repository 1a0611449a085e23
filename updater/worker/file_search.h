#pragma once

#include <string>
#include <string_view>
#include <vector>

// The search helpers over the update folder, on the runtime's find-first/find-next. A pattern is a
// folder and a wildcard name matched without regard to case; entries of every kind come sorted by
// name without regard to case, so "the first match" is the same on every machine.
// Lists grow to what is found: there is no fixed number of slots to overrun.

bool FindFirstUpdateFile(const std::string& pattern, std::string& name);
// The first entry whose name does not begin with the prefix (compared with case).
bool FindFirstUpdateFileExcept(const std::string& pattern, std::string& name,
                               std::string_view excludedPrefix);
// Appends every entry; true when at least one was found.
bool ListUpdateFiles(const std::string& pattern, std::vector<std::string>& list);
// Appends every entry not beginning with the prefix; true when at least one was appended.
bool ListUpdateFilesExcept(const std::string& pattern, std::vector<std::string>& list,
                           std::string_view excludedPrefix);

// Ascending by bytes, with case (CUR10.bmp before CUR2.bmp, Z.bmp before a.bmp); stable.
void SortFileNames(std::vector<std::string>& list);
