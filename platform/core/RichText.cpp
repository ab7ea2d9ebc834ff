/*
 * Copies a string in one left-to-right pass, jumping over each recognised tag and keeping all
 * other characters. Tags are judged one at a time and not paired, so an unmatched closing tag goes
 * too.
 */
#include "platform/core/RichText.h"

#include <array>

namespace platform {
namespace {

// The length of the tag that starts `text`, or 0 when it does not start with one.
size_t tagLength(std::string_view text) {
    static constexpr std::array<std::string_view, 6> kPlain = {"<b>",  "</b>",     "<i>",
                                                               "</i>", "</color>", "</size>"};
    for (std::string_view tag : kPlain)
        if (text.substr(0, tag.size()) == tag) return tag.size();
    static constexpr std::array<std::string_view, 2> kValued = {"<color=", "<size="};
    for (std::string_view open : kValued) {
        if (text.substr(0, open.size()) != open) continue;
        // The value ends at the first of these characters, and only '>' completes the tag: for a
        // size tag with the value 12, end is 8 and the length 9. An empty value gives 0.
        const size_t end = text.find_first_of("<>\n", open.size());
        if (end == std::string_view::npos || text[end] != '>' || end == open.size()) return 0;
        return end + 1;
    }
    return 0;
}

}  // namespace

std::string stripRichTextTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = text[i] == '<' ? tagLength(text.substr(i)) : 0;
        if (n > 0) {
            i += n;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

}  // namespace platform
