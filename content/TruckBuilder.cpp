/*
 * Assembles the player's truck, crane and trailer from primitive shapes on top of the platform's
 * vehicle physics. The specs are raised first, so that the object's origin lies below the body
 * box, and the platform then creates the rigid bodies and wheels. Body, effects, crane and trailer
 * follow in that order, each reading what earlier steps left in TruckParts: the crane needs the
 * hydraulics sound and the winch sound needs the winch point. Drawn shapes and colliders are made
 * separately from the same numbers, so a change to one has to be made to the other.
 */
#include "content/TruckBuilder.h"

#include <string>

#include "content/ContentNames.h"
#include "content/Lights.h"
#include "content/FacingArrow.h"
#include "content/MeshBuilder.h"
#include "equipment/Manipulator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/ParticleEmitter.h"
#include "platform/math/Angles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleController.h"
#include "world/EngineSound.h"
#include "world/Sounds.h"

namespace loghaul::content {

using namespace platform;

namespace {

const glm::vec4 kCab(0.72f, 0.17f, 0.10f, 1), kFrame(0.17f, 0.17f, 0.18f, 1), kSteel(0.32f, 0.33f, 0.35f, 1);
const glm::vec4 kGlass(0.14f, 0.20f, 0.26f, 1), kDeck(0.33f, 0.26f, 0.19f, 1), kTyre(0.07f, 0.07f, 0.07f, 1);
const glm::vec4 kRim(0.62f, 0.62f, 0.60f, 1), kChrome(0.70f, 0.72f, 0.74f, 1), kLamp(1.0f, 0.95f, 0.75f, 1);

// An undrawn box on a child object, centred on a place in the parent's own space. It has no rigid
// body of its own.
void solid(Scene& scene, Transform& parent, const std::string& name, const glm::vec3& centre,
           const glm::vec3& size, int layer) {
    GameObject& o = scene.create(name, &parent);
    o.layer = layer;
    o.transform().setLocalPosition(centre);
    o.addComponent<BoxCollider>().setSize(size);
}

// Cylinders grow from their place along local Y, so the -90 about Z lays them along X, starting
// half a width to one side to end up centred. The tread blocks stand on the rim at 45 degree steps
// and rise 0.025 above it.
std::shared_ptr<Mesh> tyreMesh(float radius, float width) {
    MeshBuilder b;
    // Along local X, the axle.
    const glm::mat4 axle = MeshBuilder::place({-width / 2, 0, 0}, glm::vec3(0, 0, -90));
    b.cylinder(axle, radius, width, 14, kTyre);
    // The rim is a narrower cylinder running right through the tyre. It is longer by 0.01 at each
    // end so that it shows on both sides.
    b.cylinder(MeshBuilder::place({-width / 2 - 0.01f, 0, 0}, glm::vec3(0, 0, -90)), radius * 0.55f,
               width + 0.02f, 8, kRim);
    // Tread blocks, so a turning wheel is seen to turn.
    for (int k = 0; k < 8; ++k)
        b.box(MeshBuilder::place({0, 0, 0}, glm::vec3(k * 45.0f, 0, 0)) * MeshBuilder::place({0, radius, 0}),
              {width * 0.9f, 0.05f, 0.16f}, glm::vec4(glm::vec3(kTyre) * 1.6f, 1));
    return b.build("Tyre");
}

GameObject& wheelModel(Scene& scene, Transform& parent, const std::string& name,
                       const std::shared_ptr<Mesh>& mesh) {
    GameObject& o = scene.create(name, &parent);
    o.addComponent<MeshRenderer>(mesh);
    return o;
}

// A pointing arrow: the object turns to the heading, its child "Shape" (a flat, thick arrow)
// faces the camera about that heading.
GameObject& pointerArrow(Scene& scene, Transform& car, const std::string& name, const glm::vec4& colour) {
    GameObject& arrow = scene.create(name, &car);
    arrow.transform().setLocalPosition({0, 6.9f, 6.0f});
    GameObject& shape = scene.create("Shape", &arrow.transform());
    shape.transform().setLocalScale(glm::vec3(2.2f));
    MeshBuilder a;
    a.box(MeshBuilder::place({0, 0, -0.35f}), {0.38f, 0.14f, 0.9f}, colour);
    a.roof(MeshBuilder::place({0, 0, 0.1f}, glm::vec3(-90, 0, 0)), {0.95f, 0.7f, 0.14f}, colour);
    auto& r = shape.addComponent<MeshRenderer>(a.build(name));
    // Unlit, so the arrow keeps its full colour in the dark.
    r.lit = false;
    // Shown by its rule while a level that needs it runs.
    r.setEnabled(false);
    shape.addComponent<FacingArrow>();
    return arrow;
}

}  // namespace

// The physics box is raised by kTruckLift in build(), so the wheel and coupling heights go up by
// the same amount to keep their places relative to it. The lift is added to the spec's defaults,
// and buildTrailer calls this again to get identical values.
TruckSpec TruckBuilder::truckSpec(const TruckTuning& tuning) {
    TruckSpec s;
    s.name = names::PlayerCar;
    s.mass = tuning.mass;
    s.suspensionStiffness = tuning.suspensionStiffness;
    s.frictionCoefficient = tuning.tyreFriction;
    s.wheelTop += kTruckLift;
    s.couplingPoint.y += kTruckLift;
    return s;
}

// Raised like the truck, by the trailer's own lift. The tyre friction is the truck's, so one
// tuning value covers both.
TrailerSpec TruckBuilder::trailerSpec(const TruckTuning& tuning) {
    TrailerSpec s;
    s.name = names::Trailer;
    s.mass = tuning.trailerMass;
    s.frictionCoefficient = tuning.tyreFriction;
    s.wheelTop += kTrailerLift;
    s.couplingHeight += kTrailerLift;
    return s;
}

TruckParts TruckBuilder::build(Scene& scene, const glm::vec3& position, float yawDegrees,
                               const TruckTuning& tuning) {
    TruckParts parts;
    const TruckSpec spec = truckSpec(tuning);
    VehicleController& vc =
        platform::buildTruck(scene, spec, position, angles::fromEuler({0, yawDegrees, 0}));
    GameObject& car = vc.gameObject();
    car.tag = tags::Player;
    car.layer = layers::Vehicle;
    // The platform's box is centred on its object; ours sits on the wheels.
    car.getComponent<BoxCollider>()->setCenter({0, kTruckLift, 0});
    // The drop is measured down from the box's centre, so it is taken off the lift. Left out, the
    // lift would put the centre of mass at the wrong height and change how easily the truck tips.
    car.getComponent<Rigidbody>()->setCenterOfMass({0, kTruckLift - spec.centerOfMassDrop, 0});
    vc.engineTorque = tuning.engineTorque;
    vc.brake = tuning.brakeTorque;
    vc.maxspeed = tuning.maxSpeed;
    vc.maxReverseSpeed = tuning.maxReverseSpeed;
    vc.engineStartDelay = tuning.engineStartDelay;
    // Set before the helpers run, as they reach the car and its controller through `parts`.
    parts.car = &car;
    parts.controller = &vc;

    buildBody(scene, parts);
    // Has to come after buildBody, which makes the winch point, and before the crane is wired up,
    // which takes parts.hydraulics.
    buildEffects(scene, parts, tuning);
    parts.crane = CraneBuilder::build(scene, car.transform(), {0, kBedFloor, 1.1f});
    // The crane's logic on the car; its sticks and sliders are the crane screen's to connect.
    auto& crane = car.addComponent<Manipulator>();
    crane.sensitivity = tuning.craneSensitivity;
    crane.hydSound = parts.hydraulics;
    // The manipulator moves these parts of the crane model directly, so the crane has to be built
    // first.
    crane.rotTransform = parts.crane.base;
    crane.unit1 = parts.crane.boom1;
    crane.unit2 = parts.crane.boom2;
    crane.unit3 = parts.crane.rotator;
    crane.unit4_top = parts.crane.jawTop;
    crane.unit4_bottom = parts.crane.jawBottom;
    crane.ReleaseAll();
    parts.manipulator = &crane;
    buildTrailer(scene, parts, tuning);
    return parts;
}

void TruckBuilder::buildBody(Scene& scene, TruckParts& parts) {
    GameObject& car = *parts.car;
    Transform& ct = car.transform();
    VehicleController& vc = *parts.controller;

    MeshBuilder b;
    // Frame, deck and guards around the platform's box (2.5 x 1.5 x 7 between 0.75 and 2.25).
    b.box(MeshBuilder::place({0, 1.35f, 0.1f}), {1.5f, 0.7f, 7.1f}, kFrame);
    // The deck's top is at 1.98 + 0.27 = 2.25, level with the top of the platform's box, so a load
    // rests where the deck is drawn.
    b.box(MeshBuilder::place({0, 1.98f, (kBedFront + kBedBack) / 2}), {2.5f, 0.54f, kBedFront - kBedBack},
          kDeck);
    b.box(MeshBuilder::place({0, 1.98f, 1.0f}), {2.3f, 0.54f, 1.0f}, kFrame);
    for (float z : {2.6f, -2.1f})
        for (float x : {-1.06f, 1.06f}) {
            // The rear guards are about twice as long as the front ones, reaching from -3.55 to
            // -0.65 along the truck.
            const float len = z > 0 ? 1.4f : 2.9f;
            b.box(MeshBuilder::place({x, 1.28f, z}), {0.6f, 0.07f, len}, kFrame);
        }
    // Cab: lower body, upper body with glass, grille, bumper, lamps.
    b.box(MeshBuilder::place({0, 1.9f, 2.55f}), {2.4f, 1.3f, 2.0f}, kCab);
    b.box(MeshBuilder::place({0, 3.1f, 2.4f}), {2.3f, 1.15f, 1.75f}, kCab);
    b.box(MeshBuilder::place({0, 3.73f, 2.4f}), {2.34f, 0.1f, 1.8f}, glm::vec4(glm::vec3(kCab) * 0.8f, 1));
    // The panes stand slightly proud of the cab or they would be hidden inside it: its front face
    // is at 3.275 and this pane reaches 3.30.
    b.box(MeshBuilder::place({0, 3.12f, 3.28f}), {2.05f, 0.8f, 0.04f}, kGlass);
    for (float x : {-1.16f, 1.16f}) b.box(MeshBuilder::place({x, 3.15f, 2.55f}), {0.04f, 0.7f, 1.1f}, kGlass);
    b.box(MeshBuilder::place({0, 1.75f, 3.56f}), {1.5f, 0.7f, 0.05f}, kSteel);
    b.box(MeshBuilder::place({0, 0.95f, 3.55f}), {2.5f, 0.32f, 0.25f}, kFrame);
    for (float x : {-0.85f, 0.85f}) b.box(MeshBuilder::place({x, 1.45f, 3.58f}), {0.38f, 0.2f, 0.05f}, kLamp);
    // Mirrors, steps, fuel tank, exhaust stack.
    for (float x : {-1.32f, 1.32f}) b.box(MeshBuilder::place({x, 3.0f, 3.2f}), {0.06f, 0.45f, 0.2f}, kFrame);
    b.box(MeshBuilder::place({-1.05f, 1.0f, 0.75f}), {0.5f, 0.5f, 1.3f}, kChrome);
    // The stack starts at 2.3 and is 1.9 tall, so its mouth is at 4.2. The exhaust emitter in
    // buildEffects is placed there by the same numbers.
    b.cylinder(MeshBuilder::place({1.0f, 2.3f, 1.45f}), 0.09f, 1.9f, 8, kChrome);
    // Headboard and stakes of the bed.
    b.box(MeshBuilder::place({0, kBedFloor + 0.75f, kBedFront + 0.08f}), {2.5f, 1.5f, 0.14f}, kSteel);
    // Used both for drawing the stakes and for their colliders below, which keeps the two
    // together.
    const float stakeZ[4] = {-3.35f, -2.2f, -1.05f, 0.1f};
    for (float z : stakeZ)
        for (float x : {-1.2f, 1.2f})
            b.box(MeshBuilder::place({x, kBedFloor + 0.65f, z}), {0.12f, 1.3f, 0.12f}, kSteel);
    GameObject& body = scene.create("Body", &ct);
    body.addComponent<MeshRenderer>(b.build("TruckBody"));

    // Colliders beside the platform's box: the cab, the headboard and the stakes hold the load.
    solid(scene, ct, "CabCollider", {0, 3.0f, 2.5f}, {2.4f, 1.5f, 2.0f}, layers::Vehicle);
    solid(scene, ct, "HeadboardCollider", {0, kBedFloor + 0.75f, kBedFront + 0.08f}, {2.5f, 1.5f, 0.14f},
          layers::Vehicle);
    // Numbers the stakes through both loops, Stake1 to Stake8.
    int k = 0;
    for (float z : stakeZ)
        for (float x : {-1.2f, 1.2f})
            solid(scene, ct, "Stake" + std::to_string(++k), {x, kBedFloor + 0.65f, z}, {0.12f, 1.3f, 0.12f},
                  layers::Vehicle);

    // Wheel models, placed on the suspension by the controller after each step.
    auto tyre = tyreMesh(vc.wheels.empty() ? 0.55f : vc.wheels[0].radius, 0.45f);
    // All wheels share one tyre mesh made for the first wheel's radius, so they are taken to be
    // the same size. The loop goes by reference because the model is stored in the controller's
    // own wheel.
    for (Wheel& w : vc.wheels) {
        GameObject& m = wheelModel(scene, ct, "Wheel" + w.name, tyre);
        w.model = &m;
        parts.wheelModels.emplace_back(m);
    }

    // The load bed: parent of placed cargo, turned a quarter so that its long side is its X.
    GameObject& bed = scene.create(names::CargoSpawnPoint, &ct);
    bed.layer = layers::IgnoreRaycast;
    bed.transform().setLocalPosition({0, kBedFloor + 0.05f, (kBedFront + kBedBack) / 2});
    bed.transform().setLocalEulerAngles({0, 90, 0});
    auto& bedBox = bed.addComponent<BoxCollider>();
    // The bed is turned a quarter, so its length goes into X and its width into Z. The box rises
    // 1.6 from the bed object, which itself lies 0.05 above the floor.
    bedBox.setSize({kBedFront - kBedBack, 1.6f, kBedWidth});
    bedBox.setCenter({0, 0.8f, 0});
    bedBox.setTrigger(true);
    parts.cargoSpawnPoint = &bed;

    GameObject& lid = scene.create(names::TopCollider, &ct);
    lid.layer = layers::Vehicle;
    // The lid's underside is at kBedFloor + 1.65, exactly the top of the bed's trigger. Unlike the
    // bed it is not turned, so here the length goes into Z.
    lid.transform().setLocalPosition({0, kBedFloor + 1.75f, (kBedFront + kBedBack) / 2});
    lid.addComponent<BoxCollider>().setSize({2.5f, 0.2f, kBedFront - kBedBack});
    // Starts off, leaving the bed open from above; parts.topCollider is the handle for switching
    // it on.
    lid.setActive(false);
    parts.topCollider = &lid;

    GameObject& winch = scene.create(names::WinchPoint, &ct);
    // At the bumper's height and just ahead of its front face, which is at 3.675, so a cable
    // starts clear of the body.
    winch.transform().setLocalPosition({0, 0.95f, 3.75f});
    parts.winchPoint = &winch;

    GameObject& breaker = scene.create("TreeBreaker", &ct);
    breaker.layer = layers::IgnoreRaycast;
    breaker.transform().setLocalPosition({0, 1.9f, 4.1f});
    auto& bb = breaker.addComponent<BoxCollider>();
    // Spans 3.4 to 4.8 along the truck, about 1.1 beyond the bumper, and is 0.25 wider than the
    // body on each side. Trees are met before the solid front touches them.
    bb.setSize({3.0f, 2.8f, 1.4f});
    bb.setTrigger(true);
    parts.breaker = &breaker;

    // Matches the drawn lamps, 0.85 to each side and 1.45 up, and lies just ahead of their front
    // face at 3.605 so that they do not block the light.
    parts.headlights = Lights::buildHeadlights(scene, ct, 3.62f, 1.45f, 0.85f);

    // The direction arrow, and the guide arrow of the loading levels and freeride in the same place
    // (the two never show together): in front of and above the cab, below the chase camera.
    parts.directionArrow = &pointerArrow(scene, ct, "DirectionArrow", {0.25f, 0.95f, 0.35f, 1});
    parts.guideArrow = &pointerArrow(scene, ct, "GuideArrow", {1.0f, 0.7f, 0.1f, 1});
}

void TruckBuilder::buildEffects(Scene& scene, TruckParts& parts, const TruckTuning& tuning) {
    Transform& ct = parts.car->transform();
    VehicleController& vc = *parts.controller;
    const Sounds& sounds = Sounds::shared();

    GameObject& smoke = scene.create("Exhaust", &ct);
    smoke.transform().setLocalPosition({1.0f, 4.2f, 1.45f});
    // The quarter turn points the emitter's forward axis straight up.
    smoke.transform().setLocalEulerAngles({-90, 0, 0});
    auto& e = smoke.addComponent<ParticleEmitter>();
    e.emissionRate = 6;
    e.lifetime = 2.5f;
    e.startSpeed = 2.0f;
    e.startSize = 0.35f;
    e.endSizeFactor = 4;
    e.startColour = {0.25f, 0.25f, 0.25f, 0.55f};
    e.endColour = {0.55f, 0.55f, 0.55f, 0};
    e.coneAngle = 12;
    // Below zero, so the smoke drifts up instead of falling.
    e.gravity = -0.05f;
    e.drag = 0.6f;
    e.maxParticles = 200;
    e.playOnAwake = false;
    parts.exhaust = &e;
    // Drops whatever the platform put in the list. Afterwards it holds the smoke first and then
    // one mud spray per wheel, all run by the controller.
    vc.exhaust.clear();
    vc.exhaust.emplace_back(e);

    // Mud sprays behind each wheel, thrown back and up; the last child (a big splash) stays off
    // when a level starts.
    GameObject& dirt = scene.create(names::DirtParticles, &ct);
    parts.dirtParticles = &dirt;
    auto spray = [&](const std::string& name, const glm::vec3& at, float rate,
                     float size) -> ParticleEmitter& {
        GameObject& o = scene.create(name, &dirt.transform());
        o.transform().setLocalPosition(at);
        // Half a turn about Y faces the spray backwards, and the -35 tilts it up.
        o.transform().setLocalEulerAngles({-35, 180, 0});
        auto& p = o.addComponent<ParticleEmitter>();
        p.emissionRate = rate;
        p.lifetime = 1.1f;
        p.startSpeed = 4;
        p.startSize = size;
        p.endSizeFactor = 1.3f;
        p.startColour = {0.27f, 0.19f, 0.11f, 0.95f};
        p.endColour = {0.30f, 0.22f, 0.13f, 0};
        p.coneAngle = 25;
        p.gravity = 1;
        p.maxParticles = 150;
        p.playOnAwake = false;
        return p;
    };
    for (const Wheel& w : vc.wheels) {
        // Just behind the tyre: a wheel of radius 0.55 gets its spray 0.65 behind its connection
        // point, 0.3 above the truck's origin.
        const glm::vec3 at{w.connectionPoint.x, 0.3f, w.connectionPoint.z - w.radius - 0.1f};
        ParticleEmitter& p = spray("Dirt" + w.name, at, 25, 0.5f);
        parts.dirtEmitters.emplace_back(p);
        vc.exhaust.emplace_back(p);
    }
    // Must be created after the wheel sprays, because it is told apart by being the last child. It
    // is also kept out of the controller's list.
    ParticleEmitter& splash = spray("DirtSplash", {0, 0.4f, -3.6f}, 40, 0.9f);
    splash.gameObject().setActive(false);
    parts.dirtEmitters.emplace_back(splash);
    // Turns off the wheel sprays; the splash is off already. Writing k + 1 < count, and not k <
    // count - 1, avoids an unsigned wrap when there are no children.
    for (size_t k = 0; k + 1 < static_cast<size_t>(dirt.transform().childCount()); ++k)
        dirt.transform().child(static_cast<int>(k)).gameObject().setActive(false);
    // Each wheel's own spray, which the wheel's rain rule restarts every second frame: dense, so
    // each restart throws a few clods. Apart from the mud sprays above, so the rain rule holding
    // it off in dry weather leaves them alone.
    for (const Wheel& w : vc.wheels) {
        GameObject& o = scene.create("WheelSpray" + w.name, &ct);
        o.transform().setLocalPosition({w.connectionPoint.x, 0.3f, w.connectionPoint.z - w.radius - 0.1f});
        o.transform().setLocalEulerAngles({-35, 180, 0});
        auto& p = o.addComponent<ParticleEmitter>();
        // At this rate and a lifetime of 0.8 a steady spray would hold 120 particles, so the limit
        // of 100 is what caps it.
        p.emissionRate = 150;
        p.lifetime = 0.8f;
        p.startSpeed = 3;
        p.startSize = 0.3f;
        p.endSizeFactor = 1.2f;
        p.startColour = {0.27f, 0.19f, 0.11f, 0.9f};
        p.endColour = {0.30f, 0.22f, 0.13f, 0};
        p.coneAngle = 30;
        p.gravity = 1;
        p.maxParticles = 100;
        p.playOnAwake = false;
        parts.wheelSprays.emplace_back(p);
    }

    // Each sound gets its own child object, so they can play at once and be placed separately.
    // None starts by itself, and the half spatial blend keeps them partly audible from any side.
    auto source = [&](const std::string& name, const AudioClipPtr& clip, bool loop) -> AudioSource& {
        GameObject& o = scene.create(name, &ct);
        o.transform().setLocalPosition({0, 1.5f, 2.0f});
        auto& s = o.addComponent<AudioSource>();
        s.setClip(clip);
        s.loop = loop;
        s.playOnAwake = false;
        s.spatialBlend = 0.5f;
        s.minDistance = 8;
        return s;
    };
    parts.horn = &source("Horn", sounds.horn, false);
    // Held or continuous sounds loop, while the horn, refuel and repair sounds play through once.
    parts.hydraulics = &source("Hydraulics", sounds.hydraulicsHum, true);
    parts.mud = &source("MudSound", sounds.mudSquelch, true);
    parts.refuelSound = &source("RefuelSound", sounds.refuel, false);
    parts.repairSound = &source("RepairSound", sounds.repair, false);
    AudioSource& winch = source("WinchSound", sounds.winch, true);
    // Both objects are children of the car, so the local position can be copied as it is.
    if (parts.winchPoint) winch.transform().setLocalPosition(parts.winchPoint->transform().localPosition());
    parts.winchSound = &winch;

    AudioSource& engine = source("EngineSound", sounds.engine, true);
    engine.transform().setLocalPosition({0, 1.5f, 2.8f});
    parts.engineSound = &engine;
    // Drives the looping engine source from the controller, with the pitch and volume limits taken
    // from the tuning.
    auto& note = parts.car->addComponent<EngineSound>();
    note.controller = &vc;
    note.source = &engine;
    note.maxPitch = tuning.engineMaxPitch;
    note.throttlePitch = tuning.engineThrottlePitch;
    note.idleVolume = tuning.engineIdleVolume;
    note.fullVolume = tuning.engineFullVolume;
    note.response = tuning.engineSoundResponse;
}

void TruckBuilder::buildTrailer(Scene& scene, TruckParts& parts, const TruckTuning& tuning) {
    VehicleController& vc = *parts.controller;
    const TrailerSpec spec = trailerSpec(tuning);
    // Gets the same truck spec as build() used, so the lifted coupling point agrees on both sides.
    Trailer& tr = platform::buildTrailer(scene, vc, truckSpec(tuning), spec);
    GameObject& obj = tr.gameObject();
    obj.layer = layers::Vehicle;
    obj.getComponent<BoxCollider>()->setCenter({0, kTrailerLift, 0});
    obj.getComponent<Rigidbody>()->setCenterOfMass({0, kTrailerLift - spec.centerOfMassDrop, 0});
    // The rules put it back at (0, 0, -6.09) under the car at every spawn.
    obj.transform().setParent(&parts.car->transform(), true);
    obj.transform().setLocalPosition({0, 0, kTrailerOffset});
    obj.transform().setLocalRotation(glm::quat(1, 0, 0, 0));

    MeshBuilder b;
    // Top of the trailer's body box; the deck, the cross beams and the stakes are all measured up
    // from here.
    const float top = kTrailerLift + spec.bodySize.y / 2;
    b.box(MeshBuilder::place({0, kTrailerLift, 0}), spec.bodySize, kFrame);
    b.box(MeshBuilder::place({0, top + 0.06f, 0}), {spec.bodySize.x + 0.1f, 0.12f, spec.bodySize.z}, kDeck);
    // Centred halfway along the drawbar, ahead of the body. The extra 0.2 runs 0.1 past each end,
    // so no gap shows at the body or the coupling.
    b.box(MeshBuilder::place({0, spec.couplingHeight, spec.bodySize.z / 2 + spec.drawbarLength / 2}),
          {0.22f, 0.18f, spec.drawbarLength + 0.2f}, kSteel);
    for (float z : {-1.2f, 1.2f}) {
        b.box(MeshBuilder::place({0, top + 0.2f, z}), {2.4f, 0.2f, 0.25f}, kSteel);
        // The stakes stand from 0.2 to 1.4 above the body. The collider loop further down repeats
        // these numbers and has to follow any change.
        for (float x : {-1.12f, 1.12f})
            b.box(MeshBuilder::place({x, top + 0.8f, z}), {0.12f, 1.2f, 0.12f}, kSteel);
    }
    for (float x : {-1.0f, 1.0f}) b.box(MeshBuilder::place({x, 1.1f, 0}), {0.6f, 0.07f, 2.4f}, kFrame);
    GameObject& body = scene.create("TrailerBody", &obj.transform());
    body.addComponent<MeshRenderer>(b.build("TrailerBody"));
    int k = 0;
    for (float z : {-1.2f, 1.2f})
        for (float x : {-1.12f, 1.12f})
            solid(scene, obj.transform(), "TrailerStake" + std::to_string(++k), {x, top + 0.8f, z},
                  {0.12f, 1.2f, 0.12f}, layers::Vehicle);

    // The trailer's wheels have their own radius and are slightly narrower than the truck's, so
    // they need a tyre mesh of their own.
    auto tyre = tyreMesh(spec.wheelRadius, 0.4f);
    for (Wheel& w : tr.wheels) {
        GameObject& m = wheelModel(scene, obj.transform(), "Wheel" + w.name, tyre);
        // Stored in the trailer's own wheel, hence the loop by reference. Unlike the truck's,
        // these models are not listed in `parts`.
        w.model = &m;
    }
    parts.trailer = &obj;
    parts.trailerComponent = &tr;
}

}  // namespace loghaul::content
