#include "equipment/Manipulator.h"

#include "platform/core/GameObject.h"

namespace loghaul {

void Manipulator::CheckDefaults() {
    const glm::vec3 rotator = unit3->transform().eulerAngles();
    unit3rotZ = rotator.z;
    unit3rotX = rotator.x;
    unit1def = unit1->transform().localEulerAngles().x + 30;
    unit2def = unit2->transform().localEulerAngles().x;
    unit4tdef = unit4_top->transform().localEulerAngles().x;
    unit4bdef = unit4_bottom->transform().localEulerAngles().x;
}

void Manipulator::setPose(float rotatorPitch, float lowerJawPitch) {
    rotTransform->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    unit1->transform().setLocalEulerAngles({0, 0, 0});
    unit2->transform().setLocalEulerAngles({0, 0, 0});
    unit3->transform().setLocalEulerAngles({rotatorPitch, 0, 0});
    unit4_top->transform().setLocalEulerAngles({30, 0, 0});
    unit4_bottom->transform().setLocalEulerAngles({lowerJawPitch, 0, 0});
    CheckDefaults();
}

void Manipulator::ReleaseAll() {
    setPose(0, -34);
}

void Manipulator::ReleaseUp() {
    setPose(20.9f, -4);
}

}  // namespace loghaul
