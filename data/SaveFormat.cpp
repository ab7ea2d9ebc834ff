/*
 * Describes the classes of both save files in one schema, built on first use and shared
 * afterwards. Each of the two root classes names its member classes, and those are added as
 * entries of their own. The library name is kept apart from the schema and can change while the
 * program runs.
 */
#include "data/SaveFormat.h"

namespace loghaul {
namespace {

using nrbf::ClassSpec;
using nrbf::MemberType;
using nrbf::PrimitiveType;

MemberType cls(std::string_view name) {
    return MemberType::ofClass(std::string(name), -1);
}
// Arrays are named after their element: "PlayerCar" gives "PlayerCar[]".
MemberType array(std::string_view element) {
    return MemberType::ofClass(std::string(element) + "[]", -1);
}
// build() reads these constants, so schema() must not be called from another file's static
// initialisers, which may run before they exist.
const MemberType kInt = MemberType::of(PrimitiveType::Int32);
const MemberType kBool = MemberType::of(PrimitiveType::Boolean);
const MemberType kFloat = MemberType::of(PrimitiveType::Single);

// An enum is recorded as a class with one int member, "value__". The closing flag is true here and
// for the position and rotation entries, false for the rest.
ClassSpec enumeration(std::string_view name) {
    return {std::string(name), {"value__"}, {kInt}, true};
}

nrbf::Schema build() {
    nrbf::Schema s;
    using F = SaveFormat;
    // Names and types pair up by position: "userCash" is third and so is its kInt. A member added
    // to one list needs its type at the same place in the other.
    s.add({std::string(F::kGameDataObject),
           {"firstRun", "currentLevel", "userCash", "controlType", "upgradesData", "levelSettings"},
           {kBool, kInt, kInt, cls(F::kControlTypes), cls(F::kUpgradesData), array(F::kLevelSettings)},
           false});
    s.add(enumeration(F::kControlTypes));
    s.add({std::string(F::kUpgradesData), {"engine", "brakes", "tires"}, {kInt, kInt, kInt}, false});
    s.add({std::string(F::kLevelSettings),
           {"state", "night", "enableCrashes", "crashCount", "loadLogs", "logsCount", "enableCargo",
            "cargoType", "startPointNum", "finishPointNum", "bonus", "timeLimit", "checkPoints", "tutorial"},
           {cls(F::kLevelState), kBool, kBool, kInt, kBool, kInt, kBool, cls(F::kCargoType), kInt, kInt, kInt,
            kInt, MemberType::primitiveArray(PrimitiveType::Int32), MemberType::string()},
           false});
    s.add(enumeration(F::kLevelState));
    s.add(enumeration(F::kCargoType));

    // Thirteen members: nine ints up to "menuSteeringChoose", three class arrays, then the fog
    // bytes.
    s.add({std::string(F::kGameData),
           {"currentCar", "playerLevel", "missionLevel", "highestLevel", "steeringType", "tutorialCompleted",
            "tutorialCompletedLogging", "tutorialCompletedTow", "menuSteeringChoose", "cars", "carPositions",
            "carRotations", "fogOfWar"},
           {kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, array(F::kPlayerCar),
            array(F::kVector3Serializer), array(F::kQuaternionSerializer),
            MemberType::primitiveArray(PrimitiveType::Byte)},
           false});
    s.add({std::string(F::kPlayerCar),
           {"type", "engineUpgrade", "brakeUpgrade", "steerUpgrade", "tankVolume", "MAXTANKVOLUME",
            "durability", "MAXDURABILITY", "price", "bought", "current"},
           {cls(F::kCarType), kInt, kInt, kInt, kFloat, kFloat, kFloat, kFloat, kInt, kBool, kBool},
           false});
    s.add(enumeration(F::kCarType));
    s.add({std::string(F::kVector3Serializer), {"x", "y", "z"}, {kFloat, kFloat, kFloat}, true});
    s.add({std::string(F::kQuaternionSerializer),
           {"x", "y", "z", "w"},
           {kFloat, kFloat, kFloat, kFloat},
           true});
    return s;
}

// Hands out a changeable reference to one string, which is how the setter reaches the text that
// the getter returns.
std::string& library() {
    static std::string name(SaveFormat::kDefaultLibrary);
    return name;
}

}  // namespace

const nrbf::Schema& SaveFormat::schema() {
    static const nrbf::Schema s = build();
    return s;
}

bool SaveFormat::isRootClass(std::string_view c) {
    return c == kGameDataObject || c == kGameData;
}

const std::string& SaveFormat::libraryName() {
    return library();
}
// References from an earlier libraryName() call show the new name too; copy the string to keep the
// old one.
void SaveFormat::setLibraryName(std::string name) {
    library() = std::move(name);
}

}  // namespace loghaul
