/*
 * Restores a window's size and place from the settings and writes back changes once they have
 * settled. load runs before the window opens; observe then compares each frame's geometry with the
 * last one seen (pending_) and the last one stored (written_), and flush stores what is still
 * waiting at the end.
 */
#include "render/WindowPlacement.h"

#include <algorithm>

#include "platform/storage/Settings.h"

namespace render {
namespace {

// Sizes below this are taken for a damaged setting.
constexpr int kMinSize = 200;

}  // namespace

WindowGeometry WindowPlacement::load(const platform::Settings& s, WindowGeometry fallback) {
    WindowGeometry g = fallback;
    const int w = s.getInt(kWidthKey, 0), h = s.getInt(kHeightKey, 0);
    // Width and height are taken together or not at all; a missing key reads as 0 and fails here
    // too.
    if (w >= kMinSize && h >= kMinSize) {
        g.width = w;
        g.height = h;
    }
    if (s.has(kXKey) && s.has(kYKey)) {
        g.positioned = true;
        g.x = s.getInt(kXKey);
        g.y = s.getInt(kYKey);
    }
    return g;
}

bool WindowPlacement::onSomeDisplay(const WindowGeometry& g, const std::vector<ScreenRect>& displays) {
    if (!g.positioned) return true;
    const long need = kMinVisible;
    return std::any_of(displays.begin(), displays.end(), [&](const ScreenRect& d) {
        const long left = std::max<long>(g.x, d.x),
                   right = std::min<long>(long(g.x) + g.width, long(d.x) + d.width);
        const long top = std::max<long>(g.y, d.y),
                   bottom = std::min<long>(long(g.y) + g.height, long(d.y) + d.height);
        // A window smaller than the minimum must show its full extent. At x 1900 on a display 1920
        // wide, only 20 columns show, fewer than 48, so the place is refused.
        return right - left >= std::min<long>(need, g.width) &&
               bottom - top >= std::min<long>(need, g.height);
    });
}

void WindowPlacement::observe(const WindowGeometry& now, bool windowed) {
    if (!windowed) {
        // Back from full screen the window takes its old place again; a half-settled change is kept.
        steadyFrames_ = 0;
        return;
    }
    if (!seen_) {
        seen_ = true;
        written_ = pending_ = now;
        return;
    }
    if (!(now == pending_)) {
        pending_ = now;
        steadyFrames_ = 0;
        return;
    }
    // A window moved and put back has nothing to write.
    if (pending_ == written_) return;
    if (++steadyFrames_ >= kSettleFrames) write(pending_);
}

void WindowPlacement::flush() {
    if (!(pending_ == written_)) write(pending_);
}

void WindowPlacement::write(const WindowGeometry& g) {
    // Place and size are stored separately, so resizing alone does not pin the window's position.
    if (g.positioned && (!written_.positioned || g.x != written_.x || g.y != written_.y)) {
        store_.setInt(kXKey, g.x);
        store_.setInt(kYKey, g.y);
    }
    if (g.width != written_.width || g.height != written_.height) {
        store_.setInt(kWidthKey, g.width);
        store_.setInt(kHeightKey, g.height);
    }
    written_ = g;
    steadyFrames_ = 0;
}

}  // namespace render
