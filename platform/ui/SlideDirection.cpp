/*
 * Decides whether a press lands on a slider's or scrollbar's handle and measures where it was
 * grabbed.
 */
#include "platform/ui/SlideDirection.h"

#include "platform/ui/RectTransform.h"

namespace platform {

bool grabSlideHandle(RectTransform* handle, RectTransform* track, glm::vec2 screenPoint, glm::vec2& offset) {
    offset = {0, 0};
    if (!handle || !track || !handle->containsScreenPoint(screenPoint)) return false;
    const auto c = handle->screenCorners();
    // The midpoint of two opposite corners is the centre even when the handle is rotated.
    offset = track->screenToLocal(screenPoint) - track->screenToLocal((c[0] + c[2]) * 0.5f);
    return true;
}

}  // namespace platform
