#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with the rich-text markup that log lines and labels may carry taken out: <b>, <i>,
// <color=...>, <size=...> and their closing tags. Anything else, a lone "<" included, stays.
std::string stripRichTextTags(std::string_view text);

}  // namespace platform
