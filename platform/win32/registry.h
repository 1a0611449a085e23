#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The registry, kept as a text file in the .reg format ("Windows Registry Editor Version 5.00",
// UTF-8 here). Keys are full paths from a root ("HKEY_CLASSES_ROOT\CLSID"; HKCR, HKCU and HKLM are
// accepted for the roots) and, like value names, are found without regard to case. An empty
// value name is the key's default value (written "@"). Values other than strings are kept as
// they were read and written back unchanged.
class Registry {
public:
    // $VX_REGISTRY, else ~/.local/share/vx/registry.reg.
    static std::filesystem::path DefaultPath();

    // A missing file is an empty registry; a file that cannot be read or parsed gives nothing.
    static std::optional<Registry> Load(const std::filesystem::path& file, std::string* error = nullptr);
    static std::optional<Registry> FromText(std::string_view text, std::string* error = nullptr);
    // Writes a new file beside the old one and renames it over it, so readers see either whole.
    bool Save(const std::filesystem::path& file, std::string* error = nullptr) const;
    std::string ToText() const;

    // Creates the key and any missing parents.
    void CreateKey(std::string_view key);
    bool KeyExists(std::string_view key) const;
    // Names of the direct subkeys, in sorted order.
    std::vector<std::string> SubKeys(std::string_view key) const;
    // Removes the key only when it has no subkeys.
    bool DeleteKey(std::string_view key);
    // Removes the key with everything below it; false when there was no such key.
    bool DeleteTree(std::string_view key);

    // Sets a string value, creating the key.
    void SetString(std::string_view key, std::string_view name, std::string_view data);
    std::optional<std::string> GetString(std::string_view key, std::string_view name) const;
    bool DeleteValue(std::string_view key, std::string_view name);

    // Every string value as (key, name, data), keys as first written, in sorted order; empty keys
    // appear once with an empty name and no data marker.
    struct Entry {
        std::string key;
        std::string name;
        std::optional<std::string> data; // nothing: an empty key without values
        friend bool operator==(const Entry&, const Entry&) = default;
        friend auto operator<=>(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> Entries() const;

private:
    struct Value {
        std::string name;
        bool isString = true;
        std::string data; // the string, or the raw text after "=" for other types
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };

    Key* Find(std::string_view key);
    const Key* Find(std::string_view key) const;
    Key& Create(std::string_view key);
    void SetRaw(std::string_view key, std::string_view name, bool isString, std::string data);

    // Indexed by the lower-case full path, so sorted parents come before their children.
    std::map<std::string, Key> keys_;
};

} // namespace win32
