/*
 * Parses a line-based registration script into a list of key and value lines and replays that list
 * against a registry. Parse tracks the current root, prefixes every path with it and substitutes
 * the module path into quoted data. Register walks the lines forward, creating keys and writing
 * data; Unregister walks them backwards so that later lines are undone before earlier ones.
 */
#include "viewer/registration/registration_script.h"

#include <algorithm>
#include <sstream>

namespace viewer {

namespace {

// The search resumes after the inserted text, so a replacement that contains `from` is not
// substituted again.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Only ' ' separates words; spaces are skipped on both sides so `rest` afterwards starts at the
// following word or is empty.
std::string_view NextWord(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return word;
}

} // namespace

std::optional<RegistrationScript> RegistrationScript::Parse(std::string_view script, std::string_view module,
                                                            std::string* error) {
    RegistrationScript result;
    std::string root;
    std::istringstream lines{std::string(script)};
    int number = 0;
    auto fail = [&](const std::string& why) -> std::optional<RegistrationScript> {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    for (std::string text; std::getline(lines, text);) {
        ++number;
        // Dropping a trailing CR makes CRLF scripts parse like LF ones.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text.front() == '#')
            continue;
        std::string_view rest = text;
        const std::string_view verb = NextWord(rest);
        // A root applies to every following line until the next root line.
        if (verb == "root") {
            root = NextWord(rest);
            continue;
        }
        if (root.empty())
            return fail("no root before the first key");
        Line line;
        if (verb == "key")
            line.kind = Line::Key;
        else if (verb == "fresh")
            line.kind = Line::FreshKey;
        else if (verb == "value")
            line.kind = Line::Value;
        else
            return fail("unknown line");
        // For example, root "HKCR" and "key CLSID" give the path "HKCR\CLSID".
        line.path = root + '\\' + std::string(NextWord(rest));
        if (line.kind == Line::Value)
            line.name = NextWord(rest);
        if (!rest.empty()) {
            // What follows must be "= " and a quoted string ending the line: `= ""` gives empty
            // data, while `= "` or `= "x` fails.
            if (rest.substr(0, 2) != "= " || rest.size() < 4 || rest[2] != '"' || rest.back() != '"')
                return fail("expected = \"data\"");
            line.data = ReplaceAll(std::string(rest.substr(3, rest.size() - 4)), "%MODULE%", module);
        }
        // Key and fresh lines may carry data as their default value; a value line needs both.
        if (line.kind == Line::Value && (line.name.empty() || !line.data))
            return fail("a value needs a name and data");
        result.lines_.push_back(std::move(line));
    }
    return result;
}

void RegistrationScript::Register(win32::Registry& registry) const {
    for (const Line& line : lines_) {
        // A fresh key loses its whole subtree first, so subkeys and values not in the script
        // vanish on every registration.
        if (line.kind == Line::FreshKey)
            registry.DeleteTree(line.path);
        registry.CreateKey(line.path);
        if (line.data)
            registry.SetString(line.path, line.name, *line.data);
    }
}

void RegistrationScript::Unregister(win32::Registry& registry) const {
    // Value lines are not undone on their own, and fresh keys are removed with their whole tree.
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->kind == Line::FreshKey)
            registry.DeleteTree(line->path);
        else if (line->kind == Line::Key)
            registry.DeleteKey(line->path);
    }
}

} // namespace viewer
