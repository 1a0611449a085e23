/*
 * Gives Windows-style file calls on POSIX. FindFirst reads a folder once and keeps the entries
 * whose names match the wildcard mask and whose kind the attribute mask allows. It sorts them by
 * upper-cased name into a FindState shared by the search record, then FindNext hands out the
 * following entry and FindClose drops the state. Attributes come from stat: directory or archive,
 * read-only from the owner's write bit, hidden from a leading dot. The other helpers wrap stat,
 * mkdir, unlink, chmod, getcwd and chdir, or split paths at the last '/'.
 */
#include "platform/vcl/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vcl {

// The sorted matches of one search and the index of the next entry to return.
struct FindState {
    std::vector<TSearchRec> entries;
    std::size_t next = 0;
};

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// An NTFS folder compares upper-cased names, so "_" and the other marks between "Z" and "a" come
// after the letters.
bool LessNoCase(const std::string& a, const std::string& b) {
    // For example, "ab" sorts before "_a" because 'A' (0x41) is below '_' (0x5F).
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Upper(x)) < static_cast<unsigned char>(Upper(y));
    });
}

// Matches recursively. A run of '*' is tried against each remaining suffix of the name, '?' takes
// any one character, and other characters compare with ASCII case ignored. "*.ini" against "A.INI"
// fails from "A.INI" and succeeds from ".INI".
bool MatchFrom(const char* p, const char* n) {
    while (*p) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (!*p)
                return true;
            for (const char* rest = n; *rest; ++rest)
                if (MatchFrom(p, rest))
                    return true;
            return MatchFrom(p, n + std::char_traits<char>::length(n));
        }
        if (!*n)
            return false;
        if (*p != '?' && Lower(*p) != Lower(*n))
            return false;
        ++p;
        ++n;
    }
    return !*n;
}

int AttributesOf(const struct stat& info, const std::string& name) {
    int attr = 0;
    if (S_ISDIR(info.st_mode))
        attr |= faDirectory;
    else
        attr |= faArchive;
    if (!(info.st_mode & S_IWUSR))
        attr |= faReadOnly;
    if (!name.empty() && name[0] == '.')
        attr |= faHidden;
    return attr;
}

// Assigning the entry copies its null state into the record, which could drop the last owner of
// the state still used through `state`. state_ptr keeps it alive and is put back, so FindNext can
// continue.
int TakeNext(TSearchRec& record) {
    auto& state = *record.state;
    if (state.next >= state.entries.size())
        return ENOENT;
    auto state_ptr = record.state;
    record = state.entries[state.next++];
    record.state = std::move(state_ptr);
    return 0;
}

} // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    return MatchFrom(pattern.c_str(), name.c_str());
}

int FindFirst(const std::string& pattern, int attributes, TSearchRec& record) {
    const auto slash = pattern.rfind('/');
    // The folder keeps its trailing '/', and a pattern without a '/' searches the working
    // directory.
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    auto state = std::make_shared<FindState>();
    // A folder that cannot be opened yields no entries, so the search returns ENOENT.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || !WildcardMatch(mask, name))
                continue;
            struct stat info {};
            // Entries that stat cannot follow, such as dangling links, are left out.
            if (stat((folder + "/" + name).c_str(), &info) != 0)
                continue;
            // Only the directory and hidden bits are filtered. With faAnyFile & ~faDirectory,
            // folders are dropped and dot files kept; with 0, both are dropped; read-only and
            // archive entries always pass.
            TSearchRec found;
            found.Name = name;
            found.Attr = AttributesOf(info, name);
            found.Size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::int64_t>(info.st_size);
            // Like the Windows search, ordinary files are always returned; the special kinds
            // only when asked for.
            if ((found.Attr & (faDirectory | faHidden)) & ~attributes)
                continue;
            state->entries.push_back(std::move(found));
        }
        closedir(dir);
    }
    // Sorting makes the order independent of the order readdir returns.
    std::sort(state->entries.begin(), state->entries.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return LessNoCase(a.Name, b.Name); });
    record.state = std::move(state);
    return TakeNext(record);
}

int FindNext(TSearchRec& record) {
    // A record that was never searched, or was already closed, has no state and finds nothing.
    if (!record.state)
        return ENOENT;
    return TakeNext(record);
}

void FindClose(TSearchRec& record) {
    record.state.reset();
}

bool FileExists(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        return !S_ISDIR(info.st_mode);
    // Windows names are found without regard to case.
    TSearchRec record;
    // Only the last path component is matched with case ignored; the folder part must exist
    // exactly as written.
    const bool found = FindFirst(path, faAnyFile & ~faDirectory, record) == 0;
    FindClose(record);
    return found;
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDir(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

bool DeleteFile(const std::string& path) {
    struct stat info {};
    // lstat makes a symbolic link be removed itself rather than followed, and folders are refused.
    if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    // A read-only file cannot be deleted on Windows.
    if (!(info.st_mode & S_IWUSR))
        return false;
    return unlink(path.c_str()) == 0;
}

int FileGetAttr(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return AttributesOf(info, ExtractFileName(path));
}

int FileSetAttr(const std::string& path, int attributes) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno;
    mode_t mode = info.st_mode & 07777;
    // Setting read-only clears every write bit, while clearing it restores only the owner's: 0664
    // becomes 0444, then 0644.
    mode = (attributes & faReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

std::string GetCurrentDir() {
    std::vector<char> buffer(4096);
    // The buffer doubles while getcwd reports ERANGE; any other failure gives an empty string.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool SetCurrentDir(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot counts only in the last component: "dir.d/file" with ".ini" gives "dir.d/file.ini",
    // and "a.txt" gives "a.ini".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

std::string ExtractFileName(const std::string& path) {
    const auto slash = path.rfind('/');
    // A path ending in '/' gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace vcl
