/*
 * Parses an HTML page with gumbo and walks the resulting tree depth first. For each OBJECT element
 * it collects the classid, the width and height when they are pixel sizes, and the PARAM elements
 * that are its direct children. Collect also descends into an OBJECT's children, so a nested
 * object is reported after its parent, in document order. Attribute copies each value into a
 * std::string, which lets FindObjectTags free the gumbo output before returning. ClassIdOf then
 * works only on the stored classid text.
 */
#include "host/object_tag.h"

#include <cctype>
#include <charconv>
#include <gumbo.h>

namespace host {

namespace {

// Gives an empty string both when the attribute is absent and when it is written empty, so the two
// cannot be told apart; a PARAM with no VALUE reads as "".
std::string Attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? attribute->value : std::string();
}

// "640" or "640px"; a percentage or anything else is not a pixel size.
std::optional<int> Pixels(std::string_view text) {
    // Only leading whitespace is skipped; "640 " still fails, because from_chars must consume
    // everything that is left.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    // ends_with is case-sensitive, so only a lowercase "px" is removed and "640PX" is rejected.
    if (text.ends_with("px"))
        text.remove_suffix(2);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "50%" stops at '%' and fails the end check, "-3" parses but is not positive, and
    // "99999999999" reports result_out_of_range; only 1 to 16384 passes.
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > 16384)
        return std::nullopt;
    return value;
}

void Collect(const GumboNode* node, std::vector<ObjectTag>& tags) {
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboElement& element = node->v.element;
    if (element.tag == GUMBO_TAG_OBJECT) {
        ObjectTag tag;
        tag.classId = Attribute(element, "classid");
        tag.width = Pixels(Attribute(element, "width"));
        tag.height = Pixels(Attribute(element, "height"));
        // Only direct children are scanned here, so a PARAM inside a nested OBJECT is credited to
        // the inner object alone.
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_PARAM)
                tag.params.emplace_back(Attribute(child->v.element, "name"),
                                        Attribute(child->v.element, "value"));
        }
        tags.push_back(std::move(tag));
    }
    for (unsigned i = 0; i < element.children.length; ++i)
        Collect(static_cast<const GumboNode*>(element.children.data[i]), tags);
}

} // namespace

std::vector<ObjectTag> FindObjectTags(std::string_view html) {
    // The length is passed explicitly, so the input need not be null-terminated and may hold
    // arbitrary bytes.
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    std::vector<ObjectTag> tags;
    Collect(output->root, tags);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return tags;
}

// Lowercases the first six characters and compares them with "clsid:", then returns the rest
// unchanged, braces included: "CLSID:8B0B..." gives "8B0B...", "java:Viewer.class" gives nothing,
// and "clsid:" alone gives an empty string.
std::optional<std::string> ClassIdOf(const ObjectTag& tag) {
    std::string_view text = tag.classId;
    if (text.size() < 6)
        return std::nullopt;
    std::string prefix(text.substr(0, 6));
    for (char& c : prefix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (prefix != "clsid:")
        return std::nullopt;
    return std::string(text.substr(6));
}

} // namespace host
