/*
 * Fells a tree that touches the trigger: its parts are joined under the touched object, which gets
 * a heavy body, and a routine later removes that body and the collider.
 */
#include "services/ObjectBreaker.h"

#include <vector>

#include "gameplay/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"

namespace loghaul {

void ObjectBreaker::onTriggerEnter(platform::Collider& other) {
    platform::GameObject& tree = other.gameObject();
    // A body on the tree means it is already falling, so another touch must not start a second
    // fall.
    if (!tree.compareTag(COLLIDERTAG) || tree.getComponent<platform::Rigidbody>()) return;

    platform::Collider* col = tree.getComponent<platform::Collider>();
    if (col) col->setEnabled(true);
    // The tree's parts fall as one.
    if (platform::Transform* parent = tree.transform().parent()) {
        // Copied before the loop, because setParent takes parts away from this parent while they
        // are being walked.
        const std::vector<platform::Transform*> siblings = parent->children();
        for (platform::Transform* part : siblings)
            if (part != &tree.transform()) part->setParent(&tree.transform(), true);
    }
    auto& rb = tree.addComponent<platform::Rigidbody>();
    rb.setMass(kTreeMass);

    if (winchButtonClose) winchButtonClose->onClick.raise();
    if (GameMaster::instance && GameMaster::current().treeBreak) GameMaster::current().treeBreak->play();
    startRoutine(Destroy(&rb, col));
}

platform::Routine ObjectBreaker::Destroy(platform::Ref<platform::Rigidbody> rb,
                                         platform::Ref<platform::Collider> col) {
    // The tree may be gone after the wait, so both refs are tested before use.
    co_await platform::wait::seconds(kFallSeconds);
    if (rb) scene().destroy(*rb);
    if (col) scene().destroy(*col);
}

}  // namespace loghaul
