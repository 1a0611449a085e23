#include "updater/worker/file_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool LessWithoutCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    });
}

// Every entry of the pattern's folder whose name matches its wildcard, in folder order.
std::vector<std::string> FindEntries(const std::string& pattern) {
    const std::size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
    const std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (WildcardMatch(wildcard, name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), LessWithoutCase);
    return names;
}

bool HasPrefix(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

} // namespace

bool FindFirstUpdateFile(const std::string& pattern, std::string& name) {
    const std::vector<std::string> names = FindEntries(pattern);
    if (names.empty())
        return false;
    name = names.front();
    return true;
}

bool FindFirstUpdateFileExcept(const std::string& pattern, std::string& name, std::string_view excludedPrefix) {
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
