#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// An OBJECT element of a page: what a browser reads to create and initialise a control.
struct ObjectTag {
    std::string classId;      // the classid attribute as written, e.g. "clsid:8B0BF413-..."
    std::optional<int> width; // WIDTH and HEIGHT when given in pixels
    std::optional<int> height;
    std::vector<std::pair<std::string, std::string>> params; // PARAM name and value, in page order
};

// Every OBJECT element of an HTML page (UTF-8), in document order, each with the PARAM elements
// that are its own children.
std::vector<ObjectTag> FindObjectTags(std::string_view html);

// The class id named by a classid attribute of the form "clsid:GUID" (with or without braces).
std::optional<std::string> ClassIdOf(const ObjectTag& tag);

} // namespace host
