/*
 * Listens to the truck controller's impacts while enabled and counts the real crashes with the
 * game master. onEnable subscribes a handler under this object as owner, the handler filters each
 * impact through isCrash, which asks ownPart about the truck's own objects, and onDisable removes
 * the subscription by that same owner.
 */
#include "content/CrashReporter.h"

#include <iomanip>
#include <sstream>

#include "content/ContentNames.h"
#include "gameplay/GameMaster.h"
#include "gameplay/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/vehicle/VehicleController.h"

namespace loghaul::content {

using namespace platform;

CrashReporter::CrashReporter(VehicleController& controller, GameMaster& gameMaster,
                             std::vector<Ref<GameObject>> ownParts, Ref<GameObject> crane)
    : controller_(controller), gameMaster_(gameMaster), ownParts_(std::move(ownParts)), crane_(crane) {}

bool CrashReporter::ownPart(const GameObject& o) const {
    // An unset part is skipped, so a truck without a trailer can still be checked.
    for (const Ref<GameObject>& part : ownParts_)
        if (part && o.transform().isChildOf(part->transform())) return true;
    return false;
}

bool CrashReporter::isCrash(const VehicleImpact& impact) const {
    const GameObject* other = impact.other;
    if (!other) return false;
    if (other->compareTag(tags::Cargo) || other->getComponent<loghaul::Log>() || ownPart(*other))
        return false;
    // Without collision details the impact cannot be traced to the crane, so it still counts as a
    // crash.
    const Collider* mine = impact.collision ? impact.collision->thisCollider : nullptr;
    if (mine && crane_ && mine->transform().isChildOf(crane_->transform())) return false;
    return true;
}

void CrashReporter::onEnable() {
    if (!controller_) return;
    controller_->onImpact.add(
        [this](const VehicleImpact& impact) {
            // isCrash is false when the other object is null, so the log line below can read its
            // name.
            if (!isCrash(impact)) return;
            if (!gameMaster_) {
                platform::Log::warning("CrashReporter: no game controller to count the truck's crash");
                return;
            }
            std::ostringstream line;
            line << std::fixed << std::setprecision(1) << "Crash: the truck hit '" << impact.other->name
                 << "' at " << impact.relativeSpeed << " m/s";
            platform::Log::info(line.str());
            gameMaster_->AddCrash();
        },
        this);
}

void CrashReporter::onDisable() {
    if (controller_) controller_->onImpact.removeOwner(this);
}

}  // namespace loghaul::content
