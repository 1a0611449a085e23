/*
 * Reads and edits a settings file line by line. ReadLines splits the bytes into lines that keep
 * their own line ends, and Find locates the first matching section and key, ignoring the case of
 * ASCII letters; both TIniFile methods build on these two. A read returns the trimmed text after
 * the first '='. A write edits the line list in place, either changing one value, inserting a key
 * after the section's last non-empty line, or appending a new section. It then joins the lines
 * again and hands the whole text to WriteWhole.
 */
#include "platform/vcl/ini_file.h"

#include "platform/win32/file_replace.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace vcl {
namespace {

// Joining text and ending for each line gives back the bytes that were read, so lines a write does
// not touch come out byte for byte.
struct Line {
    std::string text;   // without its line end
    std::string ending; // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file reads as no bytes and so as no lines.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            // A last line ending in CR reads as it will once a write puts a line after it.
            if (bytes.back() == '\r')
                lines.push_back({bytes.substr(start, bytes.size() - start - 1), "\r\n"});
            else
                lines.push_back({bytes.substr(start), ""});
            break;
        }
        std::size_t end = lf;
        std::string ending = "\n";
        // The end > start check keeps an empty line from looking back into the previous line's
        // bytes; "a\r\n" gives text "a" and ending "\r\n".
        if (end > start && bytes[end - 1] == '\r') {
            --end;
            ending = "\r\n";
        }
        lines.push_back({bytes.substr(start, end - start), ending});
        start = lf + 1;
    }
    return lines;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool IsLeadByte(unsigned char c) {
    // Lead bytes of CP932 double-byte characters; the byte after one is a trail byte that may fall
    // in the ASCII letter range.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Compares CP932 texts ignoring the case of single-byte letters; trail bytes of double-byte
// characters compare exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // A trail byte can lie between 'A' and 'Z'; comparing the whole pair exactly keeps it from
        // being folded like a letter.
        if (IsLeadByte(x)) {
            if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string text = Trim(line);
    if (text.empty() || text[0] != '[')
        return std::nullopt;
    const auto close = text.find(']');
    // Without a ']' the rest of the line is taken as the name, so "[STARTUP" names STARTUP.
    return Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key of a "key=value" line; comments and lines without "=" have none.
std::optional<std::string> KeyName(const std::string& line) {
    const std::string text = Trim(line);
    // A line starting with ';' is a comment even when it holds '='.
    if (text.empty() || text[0] == ';')
        return std::nullopt;
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return Trim(text.substr(0, equals));
}

struct Location {
    std::optional<std::size_t> section; // index of the section line
    std::optional<std::size_t> key;     // index of the key line
    std::size_t sectionEnd = 0;         // one past the section's last non-empty line
};

// Only the first section with a matching name is searched, and the first matching key in it wins.
// sectionEnd advances only while inside that section, so when no key is found it points just after
// the section's last non-empty line.
Location Find(const std::vector<Line>& lines, const std::string& section, const std::string& key) {
    Location found;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i].text)) {
            // Any section line after the matched one ends the search, so keys under a later
            // duplicate section are never seen.
            if (inside)
                break;
            if (EqualNoCase(*name, section)) {
                inside = true;
                found.section = i;
                found.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!Trim(lines[i].text).empty())
            found.sectionEnd = i + 1;
        if (auto name = KeyName(lines[i].text); name && EqualNoCase(*name, key)) {
            found.key = i;
            break;
        }
    }
    return found;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    struct stat info {};
    // A file without the owner's write permission is refused before ReplaceFileContents is tried.
    if (stat(path.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR))
        throw EIniFileException("Unable to write to " + path);
    if (!win32::ReplaceFileContents(path, bytes))
        throw EIniFileException("Unable to write to " + path);
}

} // namespace

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    const auto lines = ReadLines(path_);
    const auto found = Find(lines, Section, Ident);
    if (!found.key)
        return Default;
    const std::string& text = lines[*found.key].text;
    return Trim(text.substr(text.find('=') + 1));
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
    auto lines = ReadLines(path_);
    // New lines follow the file's own line ends; a new file gets the Windows ones.
    const std::string ending = lines.empty() || lines.front().ending.empty() ? "\r\n" : lines.front().ending;
    const auto found = Find(lines, Section, Ident);
    if (found.key) {
        const std::string& old = lines[*found.key].text;
        // The key keeps its stored spelling and case, while the value is stored as given,
        // untrimmed: " Ip1 = old" with Value "x" becomes "Ip1=x".
        lines[*found.key].text = Trim(old.substr(0, old.find('='))) + "=" + Value;
    } else {
        // A last line without a line end gets the chosen one, so the new line is not joined onto
        // it.
        if (!lines.empty() && lines.back().ending.empty())
            lines.back().ending = ending;
        const Line entry{Ident + "=" + Value, ending};
        if (found.section) {
            // Inserting at sectionEnd puts the key after the section's last non-empty line. For
            // "[A]", "k=1", "", "[B]" it lands at index 2, which keeps the blank line before
            // "[B]".
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found.sectionEnd), entry);
        } else {
            // A missing section is appended at the end of the file, with the new key under it.
            lines.push_back({"[" + Section + "]", ending});
            lines.push_back(entry);
        }
    }
    std::string bytes;
    for (const auto& line : lines)
        bytes += line.text + line.ending;
    WriteWhole(path_, bytes);
}

} // namespace vcl
