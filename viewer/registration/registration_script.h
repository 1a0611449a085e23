#pragma once

#include "platform/com/hresult.h"
#include "platform/win32/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// The registry entries a component library writes on registration, read from its script
// (image_view.regscript says the language).
class RegistrationScript {
public:
    struct Line {
        enum Kind { Key, FreshKey, Value } kind = Key;
        std::string path; // full, from the root
        std::string name; // for Value
        std::optional<std::string> data;
    };

    // `module` replaces "%MODULE%". Nothing, with the line in `error`, for a malformed script.
    static std::optional<RegistrationScript> Parse(std::string_view script, std::string_view module,
                                                   std::string* error = nullptr);

    void Register(win32::Registry& registry) const;
    void Unregister(win32::Registry& registry) const;

    const std::vector<Line>& Lines() const { return lines_; }

private:
    std::vector<Line> lines_;
};

} // namespace viewer
