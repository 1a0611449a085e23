#pragma once

#include <stdexcept>
#include <string>

namespace vcl {

// A write that could not be stored.
class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An initialisation file with the Windows private-profile behaviour: sections and keys are found
// without regard to case (the first of duplicates wins), values are returned as stored without
// surrounding blanks, and every call reads or writes the file itself, so a write is seen by
// every later read, also through another object. A write keeps the other sections, keys,
// comments and line order, and replaces the file only once the new one is complete.
class TIniFile {
public:
    explicit TIniFile(std::string path) : path_(std::move(path)) {}

    const std::string& FileName() const { return path_; }
    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;
    // Throws EIniFileException when the file cannot be written (read-only, folder missing).
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);

private:
    std::string path_;
};

} // namespace vcl
