#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vcl {

// File attribute bits; faAnyFile selects every kind of entry.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

struct FindState;

struct TSearchRec {
    std::string Name;
    std::int64_t Size = 0;
    int Attr = 0;
    std::shared_ptr<FindState> state;
};

// Wildcards ("*", "?") match without regard to case; entries come sorted by name without regard
// to case, so the first match is the same on every machine. Return 0 when an entry was found.
int FindFirst(const std::string& pattern, int attributes, TSearchRec& record);
int FindNext(TSearchRec& record);
void FindClose(TSearchRec& record);

bool WildcardMatch(const std::string& pattern, const std::string& name);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CreateDir(const std::string& path);
bool DeleteFile(const std::string& path);
// Read-only maps to the owner's write permission; the other bits have no Linux meaning.
// FileGetAttr returns -1 for a missing file; FileSetAttr returns 0 on success.
int FileGetAttr(const std::string& path);
int FileSetAttr(const std::string& path, int attributes);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& path);

std::string ChangeFileExt(const std::string& path, const std::string& extension);
std::string ExtractFileName(const std::string& path);

} // namespace vcl
