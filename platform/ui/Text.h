#pragma once

#include <string>

#include "platform/ui/Widget.h"

namespace platform {

enum class TextHAlign { Left, Centre, Right };
enum class TextVAlign { Top, Middle, Bottom };

// A text label laid out in its rectangle (UTF-8; '\n' breaks lines). Sizes in canvas units.
class Text : public Widget {
  public:
    std::string text;
    float fontSize = 24;
    bool bold = false;
    TextHAlign horizontal = TextHAlign::Left;
    TextVAlign vertical = TextVAlign::Top;
    bool wrap = true;
    // Shrinks the size, down to minFontSize, until the text fits its rectangle.
    bool shrinkToFit = false;
    float minFontSize = 10;
    float lineSpacing = 1;

    Text() { colour = {0.2f, 0.2f, 0.2f, 1}; }
};

}  // namespace platform
