/*
 * Converts the player profile to an object graph and back. Fields are addressed by number in both
 * directions, so the indices written by toGraph and the name lists in fromGraph have to keep the
 * same order. Absent arrays stay distinct from empty ones both ways. Reading charges a copy budget
 * ahead of the large allocations and reports a value of the wrong kind by throwing, so a caller
 * gets a complete object or none.
 */
#include "data/GameData.h"

#include "data/SaveFormat.h"
#include "data/nrbf/GraphBuilder.h"
#include "data/nrbf/ObjectView.h"

namespace loghaul {

using nrbf::Value;
using F = SaveFormat;

// DataSerializer::record prefers toStream for this class, and that writer has to give the same
// bytes as this graph. A change to the fields or to their order here therefore belongs there and
// in fromStream too.
void GameData::toGraph(const GameData& o, nrbf::Graph& out, std::string_view library) {
    nrbf::GraphBuilder b(out, F::schema(), library);
    const auto root = b.object(F::kGameData);
    out.root = root;
    // The position in this array is the field index: currentCar is 0 and menuSteeringChoose is 8.
    // Inserting a counter shifts the later ones, and with them the literal indices 9 to 12 used
    // for the arrays below.
    const std::int32_t counters[] = {o.currentCar,
                                     o.playerLevel,
                                     o.missionLevel,
                                     o.highestLevel,
                                     o.steeringType,
                                     o.tutorialCompleted,
                                     o.tutorialCompletedLogging,
                                     o.tutorialCompletedTow,
                                     o.menuSteeringChoose};
    for (std::uint32_t i = 0; i < 9; ++i) out.set(root, i, Value::int32(counters[i]));
    // A missing vector leaves field 9 without a reference, while an empty vector still records an
    // array of length 0.
    if (o.cars) {
        const auto array = b.classArray(F::kPlayerCar, static_cast<std::uint32_t>(o.cars->size()));
        out.set(root, 9, Value::ref(array));
        // Looked up once here, as the class index is the same for each car in the loop.
        const auto carClass = b.classIndex(F::kPlayerCar);
        const auto typeClass = b.classIndex(F::kCarType);
        for (std::size_t i = 0; i < o.cars->size(); ++i) {
            const PlayerCar* c = (*o.cars)[i].get();
            // Skips the slot but not the index: with a null at position 1, the third car is still
            // stored at position 2.
            if (!c) continue;
            const auto n = b.object(carClass);
            out.set(array, static_cast<std::uint32_t>(i), Value::ref(n));
            // The enum goes in as a value of its own class, not as a plain int32, which matches
            // the asEnum call on the way back.
            out.set(n, 0, b.enumValue(typeClass, static_cast<std::int32_t>(c->type)));
            out.set(n, 1, Value::int32(c->engineUpgrade));
            out.set(n, 2, Value::int32(c->brakeUpgrade));
            out.set(n, 3, Value::int32(c->steerUpgrade));
            out.set(n, 4, Value::single(c->tankVolume));
            out.set(n, 5, Value::single(c->MAXTANKVOLUME));
            out.set(n, 6, Value::single(c->durability));
            out.set(n, 7, Value::single(c->MAXDURABILITY));
            out.set(n, 8, Value::int32(c->price));
            out.set(n, 9, Value::boolean(c->bought));
            out.set(n, 10, Value::boolean(c->current));
        }
    }
    if (o.carPositions) {
        const auto array =
            b.classArray(F::kVector3Serializer, static_cast<std::uint32_t>(o.carPositions->size()));
        out.set(root, 10, Value::ref(array));
        const auto cls = b.classIndex(F::kVector3Serializer);
        // Entries are held by value, so there is no null case here, and each slot of the array
        // gets an object.
        for (std::size_t i = 0; i < o.carPositions->size(); ++i) {
            const Vector3Serializer& v = (*o.carPositions)[i];
            const auto n = b.object(cls);
            out.set(n, 0, Value::single(v.x));
            out.set(n, 1, Value::single(v.y));
            out.set(n, 2, Value::single(v.z));
            out.set(array, static_cast<std::uint32_t>(i), Value::ref(n));
        }
    }
    if (o.carRotations) {
        const auto array =
            b.classArray(F::kQuaternionSerializer, static_cast<std::uint32_t>(o.carRotations->size()));
        out.set(root, 11, Value::ref(array));
        const auto cls = b.classIndex(F::kQuaternionSerializer);
        for (std::size_t i = 0; i < o.carRotations->size(); ++i) {
            const QuaternionSerializer& q = (*o.carRotations)[i];
            const auto n = b.object(cls);
            out.set(n, 0, Value::single(q.x));
            out.set(n, 1, Value::single(q.y));
            out.set(n, 2, Value::single(q.z));
            out.set(n, 3, Value::single(q.w));
            out.set(array, static_cast<std::uint32_t>(i), Value::ref(n));
        }
    }
    // The fog map is the bulk of the file: the graph refers to it rather than copying it.
    if (o.fogOfWar) out.set(root, 12, Value::ref(b.borrowedByteArray(*o.fogOfWar)));
}

// DataSerializer::decode comes here only after fromStream has returned null. A CastError or
// CopyLimitError thrown below is turned there into a SerializationError with the file's path.
std::shared_ptr<GameData> GameData::fromGraph(const nrbf::Graph& g, nrbf::NodeId root) {
    using namespace nrbf;
    // A name's place in this list is the index used with r below, so r[9] is cars and r[12] is
    // fogOfWar. The first nine follow the order of the counters array.
    FieldMap r(F::kGameData, {"currentCar", "playerLevel", "missionLevel", "highestLevel", "steeringType",
                              "tutorialCompleted", "tutorialCompletedLogging", "tutorialCompletedTow",
                              "menuSteeringChoose", "cars", "carPositions", "carRotations", "fogOfWar"});
    r.bind(g, root);
    // One budget covers the whole object, so the charges for cars, positions, rotations and fog
    // add up.
    CopyBudget copies(g);
    auto o = std::make_shared<GameData>();
    // Same order as the names above: entry i receives r[i], and a swapped pair would load without
    // an error because all nine are int32.
    std::int32_t* counters[] = {&o->currentCar,
                                &o->playerLevel,
                                &o->missionLevel,
                                &o->highestLevel,
                                &o->steeringType,
                                &o->tutorialCompleted,
                                &o->tutorialCompletedLogging,
                                &o->tutorialCompletedTow,
                                &o->menuSteeringChoose};
    for (std::size_t i = 0; i < 9; ++i) *counters[i] = asInt32(r[i], r.name(i));

    if (const NodeId cars = asArray(g, r[9], "GameData.cars"); cars != kNoNode) {
        FieldMap m(F::kPlayerCar,
                   {"type", "engineUpgrade", "brakeUpgrade", "steerUpgrade", "tankVolume", "MAXTANKVOLUME",
                    "durability", "MAXDURABILITY", "price", "bought", "current"});
        // Charged from the recorded length before reserve, so an array with an excessive length is
        // stopped before its memory is requested.
        copies.spend(g.items(cars).size() * sizeof(std::shared_ptr<PlayerCar>), "GameData.cars");
        // Makes the optional hold a vector even when the array has no items, which keeps an empty
        // list apart from a null one.
        o->cars.emplace();
        o->cars->reserve(g.items(cars).size());
        std::uint32_t typeLayout = kNoNode;
        for (const Value& item : g.items(cars)) {
            const NodeId n = asObject(g, item, "GameData.cars[]");
            if (n == kNoNode) {
                // Keeps the slot, so the positions of the cars after it do not move.
                o->cars->push_back(nullptr);
                continue;
            }
            // m holds the fields of one object at a time, so it must be bound to this car before
            // any m[...] is read.
            m.bind(g, n);
            // Five entries with two nulls cost five pointers above and three of these charges.
            // Entries that refer to the same node become separate cars, and each one is charged,
            // so repeated references cannot multiply memory for free.
            copies.spend(sizeof(PlayerCar) + 32, "GameData.cars[]");
            // The arguments are positional, and neighbours often share a type: swapping m[4] and
            // m[5] would compile and exchange the tank's volume with its maximum.
            o->cars->push_back(std::make_shared<PlayerCar>(
                static_cast<CarType>(asEnum(g, m[0], F::kCarType, "PlayerCar.type", typeLayout)),
                asInt32(m[1], "PlayerCar.engineUpgrade"), asInt32(m[2], "PlayerCar.brakeUpgrade"),
                asInt32(m[3], "PlayerCar.steerUpgrade"), asSingle(m[4], "PlayerCar.tankVolume"),
                asSingle(m[5], "PlayerCar.MAXTANKVOLUME"), asSingle(m[6], "PlayerCar.durability"),
                asSingle(m[7], "PlayerCar.MAXDURABILITY"), asInt32(m[8], "PlayerCar.price"),
                asBoolean(m[9], "PlayerCar.bought"), asBoolean(m[10], "PlayerCar.current")));
        }
    }
    if (const NodeId a = asArray(g, r[10], "GameData.carPositions"); a != kNoNode) {
        FieldMap m(F::kVector3Serializer, {"x", "y", "z"});
        // The elements sit inside the vector itself, so this single charge covers them and the
        // loop adds none.
        copies.spend(g.items(a).size() * sizeof(Vector3Serializer), "GameData.carPositions");
        o->carPositions.emplace();
        o->carPositions->reserve(g.items(a).size());
        for (const Value& item : g.items(a)) {
            const NodeId n = asObject(g, item, "GameData.carPositions[]");
            // A vector of values has no way to hold a null, and dropping the entry would shift the
            // later positions, so the whole load is refused. A null car, by contrast, is kept.
            if (n == kNoNode) throw CastError("GameData.carPositions[] holds a null Vector3Serializer");
            m.bind(g, n);
            o->carPositions->emplace_back(asSingle(m[0], "Vector3Serializer.x"),
                                          asSingle(m[1], "Vector3Serializer.y"),
                                          asSingle(m[2], "Vector3Serializer.z"));
        }
    }
    if (const NodeId a = asArray(g, r[11], "GameData.carRotations"); a != kNoNode) {
        FieldMap m(F::kQuaternionSerializer, {"x", "y", "z", "w"});
        copies.spend(g.items(a).size() * sizeof(QuaternionSerializer), "GameData.carRotations");
        o->carRotations.emplace();
        o->carRotations->reserve(g.items(a).size());
        for (const Value& item : g.items(a)) {
            const NodeId n = asObject(g, item, "GameData.carRotations[]");
            // Refused for the same reason as a null position.
            if (n == kNoNode) throw CastError("GameData.carRotations[] holds a null QuaternionSerializer");
            m.bind(g, n);
            o->carRotations->emplace_back(
                asSingle(m[0], "QuaternionSerializer.x"), asSingle(m[1], "QuaternionSerializer.y"),
                asSingle(m[2], "QuaternionSerializer.z"), asSingle(m[3], "QuaternionSerializer.w"));
        }
    }
    // Has to precede asByteArray, which makes the copy being charged for.
    copies.spendOn(g, r[12], "GameData.fogOfWar");
    // The object gets a vector of its own, because the graph may only refer to the file's bytes,
    // and those are gone once ReadFromBinaryFile returns. A null field leaves fogOfWar null.
    if (auto fog = asByteArray(g, r[12], "GameData.fogOfWar"))
        o->fogOfWar = std::make_shared<std::vector<std::uint8_t>>(std::move(*fog));
    return o;
}

}  // namespace loghaul
