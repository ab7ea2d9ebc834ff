/*
 * Converts the game's general state, with its upgrades and its list of levels, to an object graph
 * and back. Both directions address fields by number, so the indices in toGraph and the name lists
 * in fromGraph must change together. The upgrades, the level list and single levels may each be
 * absent, and that absence survives a round trip. Reading charges one copy budget for the level
 * data before copying it, and throws on a value of the wrong kind.
 */
#include "data/GameDataObject.h"

#include "data/SaveFormat.h"
#include "data/nrbf/GraphBuilder.h"
#include "data/nrbf/ObjectView.h"

namespace loghaul {

using nrbf::Value;
using F = SaveFormat;

void GameDataObject::toGraph(const GameDataObject& o, nrbf::Graph& out, std::string_view library) {
    nrbf::GraphBuilder b(out, F::schema(), library);
    const auto root = b.object(F::kGameDataObject);
    out.root = root;
    out.set(root, 0, Value::boolean(o.firstRun));
    out.set(root, 1, Value::int32(o.currentLevel));
    out.set(root, 2, Value::int32(o.userCash));
    // Stored as a value of the enum's own class, since fromGraph reads it with asEnum and names
    // that class.
    out.set(root, 3, b.enumValue(b.classIndex(F::kControlTypes), static_cast<std::int32_t>(o.controlType)));
    // Without upgrades, field 4 gets no reference, and fromGraph then leaves the pointer null.
    if (o.upgradesData) {
        const auto u = b.object(F::kUpgradesData);
        out.set(u, 0, Value::int32(o.upgradesData->engine));
        out.set(u, 1, Value::int32(o.upgradesData->brakes));
        out.set(u, 2, Value::int32(o.upgradesData->tires));
        out.set(root, 4, Value::ref(u));
    }
    // Leaves early because the level list is the last field. A field added after it has to be
    // written above this line, or it would be lost whenever there are no levels.
    if (!o.levelSettings) return;
    const auto& levels = *o.levelSettings;
    const auto array = b.classArray(F::kLevelSettings, static_cast<std::uint32_t>(levels.size()));
    out.set(root, 5, Value::ref(array));
    // The three class indices are the same for each level, so they are fetched once before the
    // loop.
    const auto levelClass = b.classIndex(F::kLevelSettings);
    const auto stateClass = b.classIndex(F::kLevelState);
    const auto cargoClass = b.classIndex(F::kCargoType);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelSettings* l = levels[i].get();
        // The slot stays unset while the index moves on, so levels after a null one keep their
        // numbers.
        if (!l) continue;
        const auto n = b.object(levelClass);
        out.set(array, static_cast<std::uint32_t>(i), Value::ref(n));
        out.set(n, 0, b.enumValue(stateClass, static_cast<std::int32_t>(l->state)));
        out.set(n, 1, Value::boolean(l->night));
        out.set(n, 2, Value::boolean(l->enableCrashes));
        out.set(n, 3, Value::int32(l->crashCount));
        out.set(n, 4, Value::boolean(l->loadLogs));
        out.set(n, 5, Value::int32(l->logsCount));
        out.set(n, 6, Value::boolean(l->enableCargo));
        out.set(n, 7, b.enumValue(cargoClass, static_cast<std::int32_t>(l->cargoType)));
        out.set(n, 8, Value::int32(l->startPointNum));
        out.set(n, 9, Value::int32(l->finishPointNum));
        out.set(n, 10, Value::int32(l->bonus));
        out.set(n, 11, Value::int32(l->timeLimit));
        // These two are set without a null test, so each level written here carries both a
        // checkpoint array and a tutorial string.
        out.set(n, 12, Value::ref(b.int32Array(l->checkPoints)));
        out.set(n, 13, b.string(l->tutorial));
    }
}

std::shared_ptr<GameDataObject> GameDataObject::fromGraph(const nrbf::Graph& g, nrbf::NodeId root) {
    using namespace nrbf;
    // The order gives the indices used with r: firstRun is r[0] and levelSettings is r[5].
    FieldMap r(F::kGameDataObject,
               {"firstRun", "currentLevel", "userCash", "controlType", "upgradesData", "levelSettings"});
    r.bind(g, root);
    CopyBudget copies(g);
    auto o = std::make_shared<GameDataObject>();
    o->firstRun = asBoolean(r[0], "GameDataObject.firstRun");
    o->currentLevel = asInt32(r[1], "GameDataObject.currentLevel");
    o->userCash = asInt32(r[2], "GameDataObject.userCash");
    o->controlType =
        static_cast<ControlTypes>(asEnum(g, r[3], F::kControlTypes, "GameDataObject.controlType"));
    // A null reference yields kNoNode and skips the block. A value that is present but is not an
    // object is refused instead of being treated as absent.
    if (const NodeId u = asObject(g, r[4], "GameDataObject.upgradesData"); u != kNoNode) {
        FieldMap m(F::kUpgradesData, {"engine", "brakes", "tires"});
        m.bind(g, u);
        o->upgradesData = std::make_shared<UpgradesData>();
        o->upgradesData->engine = asInt32(m[0], "UpgradesData.engine");
        o->upgradesData->brakes = asInt32(m[1], "UpgradesData.brakes");
        o->upgradesData->tires = asInt32(m[2], "UpgradesData.tires");
    }
    const NodeId array = asArray(g, r[5], "GameDataObject.levelSettings");
    // Returns with levelSettings disengaged, which differs from the engaged but empty vector made
    // below for an array of length 0.
    if (array == kNoNode) return o;
    FieldMap m(F::kLevelSettings, {"state", "night", "enableCrashes", "crashCount", "loadLogs", "logsCount",
                                   "enableCargo", "cargoType", "startPointNum", "finishPointNum", "bonus",
                                   "timeLimit", "checkPoints", "tutorial"});
    const auto items = g.items(array);
    // Pays for the pointers alone, nulls included, before reserve asks for the memory. The levels
    // themselves are charged one by one in the loop.
    copies.spend(items.size() * sizeof(std::shared_ptr<LevelSettings>), "GameDataObject.levelSettings");
    o->levelSettings.emplace();
    o->levelSettings->reserve(items.size());
    // One variable for each enum class, declared outside the loop so that it carries over from
    // level to level.
    std::uint32_t stateLayout = kNoNode, cargoLayout = kNoNode;
    for (const Value& item : items) {
        const NodeId n = asObject(g, item, "GameDataObject.levelSettings[]");
        if (n == kNoNode) {
            // Keeps the list's length and numbering: a file with three entries, the second null,
            // gives a vector of three.
            o->levelSettings->push_back(nullptr);
            continue;
        }
        // Must come before the reads of m[...], including the two in the charges below, or they
        // would use the previous level's fields.
        m.bind(g, n);
        copies.spend(sizeof(LevelSettings) + 32, "GameDataObject.levelSettings[]");
        // Checkpoints and tutorial vary in length, so the fixed charge above does not cover them.
        // They are charged for each level even if several refer to one stored string or array,
        // because each level receives its own copy.
        copies.spendOn(g, m[12], "LevelSettings.checkPoints");
        copies.spendOn(g, m[13], "LevelSettings.tutorial");
        auto l = std::make_shared<LevelSettings>();
        // The indices follow the name list of m, from state at 0 to tutorial at 13. Several
        // neighbours share a type, such as startPointNum and finishPointNum, so a swapped index
        // would load without an error.
        l->state =
            static_cast<LevelState>(asEnum(g, m[0], F::kLevelState, "LevelSettings.state", stateLayout));
        l->night = asBoolean(m[1], "LevelSettings.night");
        l->enableCrashes = asBoolean(m[2], "LevelSettings.enableCrashes");
        l->crashCount = asInt32(m[3], "LevelSettings.crashCount");
        l->loadLogs = asBoolean(m[4], "LevelSettings.loadLogs");
        l->logsCount = asInt32(m[5], "LevelSettings.logsCount");
        l->enableCargo = asBoolean(m[6], "LevelSettings.enableCargo");
        l->cargoType =
            static_cast<CargoType>(asEnum(g, m[7], F::kCargoType, "LevelSettings.cargoType", cargoLayout));
        l->startPointNum = asInt32(m[8], "LevelSettings.startPointNum");
        l->finishPointNum = asInt32(m[9], "LevelSettings.finishPointNum");
        l->bonus = asInt32(m[10], "LevelSettings.bonus");
        l->timeLimit = asInt32(m[11], "LevelSettings.timeLimit");
        // A null array or string is accepted and leaves the member as LevelSettings constructs it.
        // The copy was already paid for by the spendOn calls above.
        if (auto cp = asInt32Array(g, m[12], "LevelSettings.checkPoints")) l->checkPoints = std::move(*cp);
        if (auto t = asString(g, m[13], "LevelSettings.tutorial")) l->tutorial = std::move(*t);
        o->levelSettings->push_back(std::move(l));
    }
    return o;
}

}  // namespace loghaul
