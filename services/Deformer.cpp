#include "services/Deformer.h"

#include "gameplay/GameMaster.h"
#include "platform/graphics/ParticleEmitter.h"

namespace loghaul {

void Deformer::onFrame() {
    const platform::Transform& t = transform();
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    const glm::vec3 scale = t.lossyScale();
    _transformed = position != _lastPosition || rotation != _lastRotation || scale != _lastScale;
    _lastPosition = position;
    _lastRotation = rotation;
    _lastScale = scale;

    // In the rain the spray is restarted every second frame; otherwise it is held off.
    const bool rain = GameMaster::instance && GameMaster::current().rain;
    if (!rain || isParticlePlay) {
        if (dirt) dirt->stop();
        isParticlePlay = false;
    } else {
        if (dirt) dirt->play();
        isParticlePlay = true;
    }
}

}  // namespace loghaul
