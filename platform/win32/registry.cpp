/*
 * Keeps a registry in memory and reads and writes it as .reg text. keys_ is an ordered map indexed
 * by the lower-cased normalised path, and each Key keeps the path as first spelled and its values
 * in insertion order. Every lookup is therefore case-insensitive for both keys and value names.
 * FromText applies the lines in order, deletions included. ToText writes keys in index order, and
 * Save replaces the file through ReplaceFileContents.
 */
#include "platform/win32/registry.h"

#include "platform/win32/file_replace.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace win32 {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// The unsigned char cast keeps tolower defined for bytes above 0x7F.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The path with the root's long name and without surrounding or doubled backslashes.
std::string Normalise(std::string_view key) {
    static const std::pair<std::string_view, std::string_view> roots[] = {{"hkcr", "HKEY_CLASSES_ROOT"},
                                                                          {"hkcu", "HKEY_CURRENT_USER"},
                                                                          {"hklm", "HKEY_LOCAL_MACHINE"},
                                                                          {"hku", "HKEY_USERS"},
                                                                          {"hkcc", "HKEY_CURRENT_CONFIG"}};
    std::string path;
    std::size_t start = 0;
    // The loop runs while start <= size, so the part after the last backslash is handled too. For
    // example, "hklm\\\\Software\\" gives the parts "hklm" and "Software" and then
    // "HKEY_LOCAL_MACHINE\\Software". An empty key gives an empty path.
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string_view::npos)
            end = key.size();
        const std::string_view part = key.substr(start, end - start);
        if (!part.empty()) {
            if (!path.empty())
                path += '\\';
            path += part;
        }
        start = end + 1;
    }
    const std::size_t firstEnd = path.find('\\');
    // Only the first part is checked against the short root names, and that check ignores case.
    const std::string first = Lower(path.substr(0, firstEnd));
    for (const auto& [shortName, longName] : roots)
        if (first == shortName)
            path = std::string(longName) + (firstEnd == std::string::npos ? "" : path.substr(firstEnd));
    return path;
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    // A root alone, such as "HKEY_USERS", has an empty parent.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Reads a quoted string at the start of `text`; advances past it.
std::optional<std::string> Unquote(std::string_view& text) {
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // A backslash takes the next character as it is. Without a closing quote the result is
        // nullopt, and `text` is not advanced.
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return out;
        } else {
            out += text[i];
        }
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path Registry::DefaultPath() {
    // A non-empty VX_REGISTRY wins. Otherwise the file lives under HOME, or under the working
    // folder when HOME is unset.
    if (const char* file = std::getenv("VX_REGISTRY"); file && *file)
        return file;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local/share/vx/registry.reg";
}

std::optional<Registry> Registry::Load(const std::filesystem::path& file, std::string* error) {
    std::error_code code;
    // A missing file, or one whose existence cannot be checked, gives an empty registry rather
    // than an error.
    if (!std::filesystem::exists(file, code))
        return Registry();
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        if (error)
            *error = "cannot read " + file.string();
        return std::nullopt;
    }
    return FromText(text.str(), error);
}

std::optional<Registry> Registry::FromText(std::string_view text, std::string* error) {
    auto fail = [error](int line, const std::string& why) -> std::optional<Registry> {
        if (error)
            *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    // A leading UTF-8 byte-order mark is skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Registry registry;
    std::string current;
    bool headerSeen = false;
    int number = 0;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // CRLF and LF line ends are both accepted.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == ';')
            continue;
        // The first line that is not blank and not a comment must be exactly the header.
        if (!headerSeen) {
            if (line != kHeader)
                return fail(number, "not a registry file");
            headerSeen = true;
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail(number, "unterminated key");
            const std::string_view inner = std::string_view(line).substr(1, line.size() - 2);
            // "[-path]" deletes the key and its subkeys. Clearing `current` makes any value line
            // after it fail as "value outside a key".
            if (!inner.empty() && inner.front() == '-') {
                registry.DeleteTree(inner.substr(1));
                current.clear();
            } else {
                current = Normalise(inner);
                if (current.empty())
                    return fail(number, "empty key");
                // Written back, a key starting with "-" would read as a deletion.
                if (current.front() == '-')
                    return fail(number, "key starts with -");
                registry.CreateKey(current);
            }
            continue;
        }
        if (current.empty())
            return fail(number, "value outside a key");
        std::string_view rest = line;
        std::string name;
        // "@" names the default value, which is stored with an empty name.
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            const auto quoted = Unquote(rest);
            if (!quoted)
                return fail(number, "bad value name");
            name = *quoted;
        }
        if (rest.empty() || rest.front() != '=')
            return fail(number, "expected =");
        rest.remove_prefix(1);
        // `"name"=-` deletes that value.
        if (rest == "-") {
            registry.DeleteValue(current, name);
        } else if (!rest.empty() && rest.front() == '"') {
            const auto data = Unquote(rest);
            // Anything after the closing quote is rejected.
            if (!data || !rest.empty())
                return fail(number, "bad string");
            registry.SetRaw(current, name, true, *data);
        } else {
            // Data that is not quoted is kept as raw text and written back unchanged.
            registry.SetRaw(current, name, false, std::string(rest));
        }
    }
    // Text made only of blank or comment lines fails, but empty text gives an empty registry
    // because number stays 0.
    if (!headerSeen && number > 0)
        return fail(1, "not a registry file");
    return registry;
}

std::string Registry::ToText() const {
    std::string text = std::string(kHeader) + "\r\n";
    for (const auto& [index, key] : keys_) {
        text += "\r\n[" + key.path + "]\r\n";
        for (const Value& value : key.values) {
            text += value.name.empty() ? "@" : Quote(value.name);
            text += '=';
            text += value.isString ? Quote(value.data) : value.data;
            text += "\r\n";
        }
    }
    return text;
}

bool Registry::Save(const std::filesystem::path& file, std::string* error) const {
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::error_code code;
    // Folder creation errors are ignored here; if the folder is missing, ReplaceFileContents fails
    // and reports it.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), code);
    if (!ReplaceFileContents(file, ToText()))
        return fail("cannot replace " + file.string());
    return true;
}

Registry::Key* Registry::Find(std::string_view key) {
    const auto found = keys_.find(Lower(Normalise(key)));
    return found == keys_.end() ? nullptr : &found->second;
}

const Registry::Key* Registry::Find(std::string_view key) const {
    const auto found = keys_.find(Lower(Normalise(key)));
    return found == keys_.end() ? nullptr : &found->second;
}

Registry::Key& Registry::Create(std::string_view key) {
    const std::string path = Normalise(key);
    // The roots always exist and are not kept as keys.
    const std::string parent = Parent(path);
    // For "HKEY_LOCAL_MACHINE\\Software\\Vx" the parent "HKEY_LOCAL_MACHINE\\Software" is created,
    // but the recursion stops there because "HKEY_LOCAL_MACHINE" holds no backslash.
    if (parent.find('\\') != std::string::npos)
        Create(parent);
    Key& entry = keys_[Lower(path)];
    // The first spelling is kept, and a later call in a different case does not rename the key.
    if (entry.path.empty())
        entry.path = path;
    return entry;
}

void Registry::CreateKey(std::string_view key) {
    Create(key);
}

bool Registry::KeyExists(std::string_view key) const {
    return Find(key) != nullptr;
}

std::vector<std::string> Registry::SubKeys(std::string_view key) const {
    std::vector<std::string> names;
    const std::string prefix = Lower(Normalise(key)) + '\\';
    // Indexes that start with the prefix sit together in the map, starting at lower_bound. Only
    // direct children are taken, those with no further backslash, and they are returned in their
    // stored spelling.
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it)
        if (it->first.find('\\', prefix.size()) == std::string::npos)
            names.push_back(it->second.path.substr(prefix.size()));
    return names;
}

bool Registry::DeleteKey(std::string_view key) {
    // A key that has subkeys is not deleted.
    if (!Find(key) || !SubKeys(key).empty())
        return false;
    keys_.erase(Lower(Normalise(key)));
    return true;
}

bool Registry::DeleteTree(std::string_view key) {
    const std::string index = Lower(Normalise(key));
    // If the key itself is absent, the result is false and its descendants are left alone.
    if (!keys_.erase(index))
        return false;
    const std::string prefix = index + '\\';
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix);)
        it = keys_.erase(it);
    return true;
}

void Registry::SetRaw(std::string_view key, std::string_view name, bool isString, std::string data) {
    Key& entry = Create(key);
    const std::string lowerName = Lower(name);
    for (Value& value : entry.values) {
        // A name matching in another case replaces the data but keeps the value's original
        // spelling and position.
        if (Lower(value.name) == lowerName) {
            value.isString = isString;
            value.data = std::move(data);
            return;
        }
    }
    entry.values.push_back({std::string(name), isString, std::move(data)});
}

void Registry::SetString(std::string_view key, std::string_view name, std::string_view data) {
    SetRaw(key, name, true, std::string(data));
}

std::optional<std::string> Registry::GetString(std::string_view key, std::string_view name) const {
    const Key* entry = Find(key);
    if (!entry)
        return std::nullopt;
    const std::string lowerName = Lower(name);
    for (const Value& value : entry->values)
        if (Lower(value.name) == lowerName && value.isString)
            return value.data;
    return std::nullopt;
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
    Key* entry = Find(key);
    if (!entry)
        return false;
    const std::string lowerName = Lower(name);
    return std::erase_if(entry->values, [&](const Value& value) { return Lower(value.name) == lowerName; }) >
           0;
}

std::vector<Registry::Entry> Registry::Entries() const {
    std::vector<Entry> entries;
    for (const auto& [index, key] : keys_) {
        // A key with no values shows up as one entry with no data, and values that are not strings
        // are skipped. A key holding only such values therefore shows up nowhere.
        if (key.values.empty())
            entries.push_back({key.path, {}, std::nullopt});
        for (const Value& value : key.values)
            if (value.isString)
                entries.push_back({key.path, value.name, value.data});
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace win32
