/*
 * Wraps the runtime's find-first/find-next search into vectors of entry names, then either filters
 * out names with an excluded prefix or appends them to a caller's list; each public call runs a
 * fresh search and never clears what the caller passed in.
 */
#include "updater/worker/file_search.h"

#include "platform/vcl/sysutils.h"

#include <algorithm>

namespace {

// Every entry that matches the pattern, in the order the search gives.
std::vector<std::string> FindEntries(const std::string& pattern) {
    std::vector<std::string> names;
    vcl::TSearchRec record;
    // FindFirst returns 0 when something matched; FindClose runs only then, since a failed
    // FindFirst leaves nothing open.
    if (vcl::FindFirst(pattern, vcl::faAnyFile, record) == 0) {
        do
            names.push_back(record.Name);
        while (vcl::FindNext(record) == 0);
        vcl::FindClose(record);
    }
    return names;
}

bool HasPrefix(std::string_view name, std::string_view prefix) {
    // substr clamps to the name's length, so a name shorter than the prefix never matches, while
    // an empty prefix matches every name and makes the Except variants find nothing.
    return name.substr(0, prefix.size()) == prefix;
}

} // namespace

bool FindFirstUpdateFile(const std::string& pattern, std::string& name) {
    const std::vector<std::string> names = FindEntries(pattern);
    if (names.empty())
        return false;
    name = names.front();
    return true;
}

bool FindFirstUpdateFileExcept(const std::string& pattern, std::string& name,
                               std::string_view excludedPrefix) {
    for (const std::string& found : FindEntries(pattern)) {
        if (!HasPrefix(found, excludedPrefix)) {
            name = found;
            return true;
        }
    }
    return false;
}

bool ListUpdateFiles(const std::string& pattern, std::vector<std::string>& list) {
    const std::vector<std::string> names = FindEntries(pattern);
    list.insert(list.end(), names.begin(), names.end());
    // The result covers only this search, not entries the list already held.
    return !names.empty();
}

bool ListUpdateFilesExcept(const std::string& pattern, std::vector<std::string>& list,
                           std::string_view excludedPrefix) {
    bool appended = false;
    for (const std::string& found : FindEntries(pattern)) {
        if (!HasPrefix(found, excludedPrefix)) {
            list.push_back(found);
            appended = true;
        }
    }
    return appended;
}

void SortFileNames(std::vector<std::string>& list) {
    // Bytes compared unsigned, as strcmp does.
    std::stable_sort(list.begin(), list.end());
}
