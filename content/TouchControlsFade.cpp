/*
 * Eases one shared opacity towards shown or hidden, depending on the input device used last, and
 * writes it to the widgets under the listed controls.
 */
#include "content/TouchControlsFade.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Widget.h"

namespace loghaul::content {

void TouchControlsFade::onFrame() {
    auto* input = engine().find<platform::Input>();
    if (!input) return;
    const float target = input->lastDevice() == platform::InputDevice::Pointer ? 1.0f : 0.0f;
    if (level_ == target) return;
    // Real time: the pause and result screens stop the game's clock, not this.
    const float step = engine().time().unscaledDeltaTime / kFadeSeconds;
    // Clamping lands exactly on the target, which is what lets the equality test above end the
    // work.
    level_ = target > level_ ? std::min(target, level_ + step) : std::max(target, level_ - step);
    apply();
}

void TouchControlsFade::apply() {
    for (const platform::Ref<platform::GameObject>& o : controls)
        if (o)
            for (platform::Widget* w : o->getComponentsInChildren<platform::Widget>(true))
                w->opacity = level_;
}

}  // namespace loghaul::content
