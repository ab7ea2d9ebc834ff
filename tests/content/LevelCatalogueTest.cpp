/*
 * Checks the shipped level and tutorial files against the map's layout, then the parser and the
 * map check against small documents written here. The first group reads one shared map and one
 * shared catalogue, each loaded on first use and const, so the tests can run in any order. The
 * second group mostly takes a level known to be good, changes one piece of its text with edited(),
 * and expects either a LevelCatalogueError from parsing or an entry in the list that check()
 * returns. Start and finish points are numbered from one, so they lose one when they index the
 * spawn points, while checkpoints are found by their ind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "content/data/LevelCatalogueFile.h"
#include "content/map/MapLayout.h"

using namespace loghaul::content;
using Level = loghaul::LevelSettings;
using loghaul::LevelCatalogue;
using loghaul::LevelCatalogueError;
using loghaul::TutorialTexts;

namespace {

// The layout is built on the first call and kept until the program ends, so the tests measure
// against one and the same map.
const MapLayout& map() {
    static const MapLayout layout;
    return layout;
}

// If loading throws, the static stays uninitialised: the test that asked fails, and the next
// caller tries the load again.
const std::vector<Level>& catalogue() {
    static const std::vector<Level> levels =
        LevelCatalogueFile::loadLevels(LevelCatalogueFile::defaultDirectory() / "levels.json");
    return levels;
}

std::vector<int> mapInds() {
    std::vector<int> inds;
    for (const CheckPointSpot& c : map().checkPoints()) inds.push_back(c.ind);
    return inds;
}

glm::vec2 xz(glm::vec3 p) {
    return {p.x, p.z};
}

// Searches by ind, not by position in the list. An unknown number throws instead of giving a
// stand-by spot, so a route with a bad checkpoint fails its test and is never measured wrongly.
const CheckPointSpot& checkpoint(int ind) {
    for (const CheckPointSpot& c : map().checkPoints())
        if (c.ind == ind) return c;
    throw std::out_of_range("no checkpoint " + std::to_string(ind));
}

// Metres along the roads from the start through every checkpoint to the finish.
float routeLength(const Level& l) {
    // Without checkpoints the loop does nothing and the result is the direct road distance from
    // start to finish. Both point numbers must lie between 1 and the number of spawn points,
    // because nothing here checks the index.
    glm::vec2 at = xz(map().spawnPoints()[l.startPointNum - 1].position);
    float total = 0.0f;
    for (int c : l.checkPoints) {
        const glm::vec2 next = xz(checkpoint(c).position);
        total += map().roads().travelDistance(at, next);
        at = next;
    }
    return total + map().roads().travelDistance(at, xz(map().spawnPoints()[l.finishPointNum - 1].position));
}

// The place whose round pad holds the point, seen from above: height is ignored and the rim counts
// as inside. Where pads overlap the first in the list wins, and a point on no pad gives null.
const Place* placeOf(glm::vec3 p) {
    for (const Place& place : map().roads().places())
        if (glm::length(xz(p) - place.centre) <= place.padRadius) return &place;
    return nullptr;
}

// A valid cargo level that both the parser and check() accept. The tests cut pieces out of it by
// exact text, so a change to its spacing or values must be repeated in their search strings.
const char* kOneLevel = R"({"levels": [{
    "state": "Open", "night": false, "enableCrashes": true, "crashCount": 3, "loadLogs": false,
    "logsCount": 0, "enableCargo": true, "cargoType": "BARRELS", "startPointNum": 2, "finishPointNum": 4,
    "bonus": 150, "timeLimit": 90, "checkPoints": [4, 7, 2], "tutorial": "Go."}]})";

// A valid loading level, which shows what such a level may do and a cargo level may not: it starts
// and finishes at the same point and has no checkpoints.
const char* kLoadingLevel = R"({"levels": [{
    "state": "Open", "night": true, "enableCrashes": false, "crashCount": 0, "loadLogs": true,
    "logsCount": 2, "enableCargo": false, "cargoType": "LOGS", "startPointNum": 5, "finishPointNum": 5,
    "bonus": 150, "timeLimit": 0, "checkPoints": [], "tutorial": "Load."}]})";

// Swaps the first match of a piece of kOneLevel for other text. If the piece is not there the
// expectation records which one, and replace() then throws on the npos position, so a stale search
// string cannot pass unnoticed as an unedited level.
std::string edited(const std::string& from, const std::string& to) {
    std::string s = kOneLevel;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

}  // namespace

TEST(LevelCatalogue, ShippedCatalogueHasTwelveOrMoreLevelsWithOnlyTheFirstOpen) {
    ASSERT_GE(catalogue().size(), 12u);
    EXPECT_EQ(catalogue()[0].state, Level::LevelState::Open);
    for (size_t k = 1; k < catalogue().size(); ++k)
        EXPECT_EQ(catalogue()[k].state, Level::LevelState::Close) << k;
    for (const Level& l : catalogue()) EXPECT_FALSE(l.tutorial.empty());
    // The designer names every level (the game does not keep the names).
    std::ifstream file(LevelCatalogueFile::defaultDirectory() / "levels.json");
    // Named: a range-for over a member of a temporary would read the freed document.
    const nlohmann::json levels = nlohmann::json::parse(file);
    // A missing title reads as an empty string, so leaving it out and leaving it blank fail alike.
    for (const auto& l : levels.at("levels"))
        EXPECT_FALSE(l.value("title", std::string()).empty()) << l.dump();
}

TEST(LevelCatalogue, ShippedCatalogueRefersOnlyToThisMap) {
    // Each problem becomes a failure of its own below, so one run lists everything that needs
    // correcting in the catalogue.
    const std::vector<std::string> problems =
        LevelCatalogueFile::check(catalogue(), int(map().spawnPoints().size()), mapInds());
    for (const std::string& p : problems) ADD_FAILURE() << p;
    EXPECT_TRUE(problems.empty());
}

TEST(LevelCatalogue, ShippedCatalogueUsesEveryKindOfLevel) {
    int routes = 0, logCargo = 0, barrelCargo = 0, loading = 0, night = 0, timed = 0, crashLimited = 0;
    for (const Level& l : catalogue()) {
        // Each condition adds 0 or 1, and one level can count in several tallies: a timed night
        // haul of logs raises three of them. A plain route needs at least two checkpoints and
        // neither cargo nor loading.
        routes += !l.loadLogs && !l.enableCargo && l.checkPoints.size() >= 2;
        logCargo += l.enableCargo && l.cargoType == Level::CargoType::LOGS;
        barrelCargo += l.enableCargo && l.cargoType == Level::CargoType::BARRELS;
        loading += l.loadLogs;
        night += l.night;
        timed += l.timeLimit > 0;
        crashLimited += l.enableCrashes;
    }
    EXPECT_GE(routes, 2);
    EXPECT_GE(logCargo, 2);
    EXPECT_GE(barrelCargo, 2);
    EXPECT_GE(loading, 2);
    EXPECT_GE(night, 2);
    EXPECT_GE(timed, 2);
    EXPECT_GE(crashLimited, 2);
    // Some levels combine night, a time limit and a crash limit.
    EXPECT_TRUE(std::any_of(catalogue().begin(), catalogue().end(),
                            [](const Level& l) { return l.night && l.timeLimit > 0 && l.enableCrashes; }));
}

TEST(LevelCatalogue, DifficultyAndPayRiseThroughTheCareer) {
    const Level& first = catalogue().front();
    EXPECT_FALSE(first.night || first.enableCrashes || first.timeLimit > 0 || first.enableCargo ||
                 first.loadLogs);
    // A score from 0 to 4. Cargo and loading share one point, so a night level with a crash limit
    // and barrels but no time limit scores 3.
    auto hardness = [](const Level& l) {
        return int(l.night) + int(l.enableCrashes) + int(l.timeLimit > 0) + int(l.enableCargo || l.loadLogs);
    };
    // Equal pay for neighbouring levels is allowed; only a drop fails.
    for (size_t k = 1; k < catalogue().size(); ++k) {
        EXPECT_GE(catalogue()[k].bonus, catalogue()[k - 1].bonus) << "level " << k + 1;
    }
    // The last third is harder on average than the first third.
    const size_t third = catalogue().size() / 3;
    int early = 0, late = 0;
    // Walks in from both ends at once. With 12 levels a third is 4, so levels 1 to 4 are summed
    // against 12 down to 9, and the late sum must win by more than 4, which is over one point per
    // level. If the early sum is 3, the late one must reach 8. Levels in the middle do not count.
    for (size_t k = 0; k < third; ++k) {
        early += hardness(catalogue()[k]);
        late += hardness(catalogue()[catalogue().size() - 1 - k]);
    }
    EXPECT_GT(late, early + int(third));
}

TEST(LevelCatalogue, TimeLimitsLeaveRoomForAHeavyTruck) {
    for (size_t k = 0; k < catalogue().size(); ++k) {
        const Level& l = catalogue()[k];
        // Zero means no time limit; skipping it also keeps the division below away from zero.
        if (l.timeLimit <= 0) continue;
        if (l.loadLogs) {
            // Loading is paced by the logs, not the road: 90 seconds for each, so three logs need
            // a limit of at least 270.
            EXPECT_GE(l.timeLimit, 90 * l.logsCount) << "level " << k + 1;
        } else {
            // No faster than 4 m/s (14 km/h) on average, crane and cargo included.
            EXPECT_LE(routeLength(l) / l.timeLimit, 4.0f) << "level " << k + 1;
        }
    }
}

TEST(LevelCatalogue, LogLoadingLevelsStartAtASiteWithEnoughLogs) {
    for (size_t k = 0; k < catalogue().size(); ++k) {
        const Level& l = catalogue()[k];
        if (!l.loadLogs) continue;
        // The start has to stand on a place's pad. The assertion after this ends the whole test
        // when it does not, because the lines below read through the pointer.
        const Place* site = placeOf(map().spawnPoints()[l.startPointNum - 1].position);
        ASSERT_NE(site, nullptr) << "level " << k + 1;
        EXPECT_EQ(site->kind, PlaceKind::LoggingSite) << "level " << k + 1;
        // A log spot stores its place as an index, so the pointer is turned back into one by its
        // distance from the start of the list. This works only while places() hands out the same
        // contiguous storage that placeOf() searched.
        const int siteIndex = int(site - map().roads().places().data());
        const auto logs = std::count_if(map().logSpawnPoints().begin(), map().logSpawnPoints().end(),
                                        [&](const LogSpawnSpot& s) { return s.place == siteIndex; });
        EXPECT_LE(l.logsCount, logs) << "level " << k + 1;
        EXPECT_TRUE(l.checkPoints.empty()) << "level " << k + 1;
    }
}

TEST(LevelCatalogue, RoutesRunAlongTheRoadsFromStartToFinish) {
    for (size_t k = 0; k < catalogue().size(); ++k) {
        const Level& l = catalogue()[k];
        // Loading levels are left out because they have no route to follow and may finish where
        // they start.
        if (l.loadLogs) continue;
        EXPECT_NE(l.startPointNum, l.finishPointNum) << "level " << k + 1;
        // A set drops repeats, so checkpoints 4, 7, 4 leave two entries against three and fail.
        const std::set<int> distinct(l.checkPoints.begin(), l.checkPoints.end());
        EXPECT_EQ(distinct.size(), l.checkPoints.size()) << "level " << k + 1;
        // In driving order: no leg doubles back past the next checkpoint.
        const float length = routeLength(l);
        // An infinity or NaN from one leg carries through the sum, so this single check covers the
        // whole route.
        EXPECT_TRUE(std::isfinite(length));
        glm::vec2 at = xz(map().spawnPoints()[l.startPointNum - 1].position);
        // Writing c + 1 on the left keeps the unsigned size from wrapping when there are no
        // checkpoints.
        for (size_t c = 0; c + 1 < l.checkPoints.size(); ++c) {
            const glm::vec2 a = xz(checkpoint(l.checkPoints[c]).position);
            const glm::vec2 b = xz(checkpoint(l.checkPoints[c + 1]).position);
            // From the current spot the next checkpoint must be nearer by road than the one after
            // it, give or take a metre. With 300 m to the next and 250 m to the following one, 300
            // < 251 fails and the order is wrong. The last leg, to the finish, is not compared.
            EXPECT_LT(map().roads().travelDistance(at, a), map().roads().travelDistance(at, b) + 1.0f)
                << "level " << k + 1 << " checkpoint " << l.checkPoints[c];
            at = a;
        }
    }
}

TEST(LevelCatalogue, LogHaulsEndAtTheSawmill) {
    const std::vector<int> zones = map().sawmillFinishPoints();
    for (size_t k = 0; k < catalogue().size(); ++k) {
        const Level& l = catalogue()[k];
        if (!l.enableCargo || l.cargoType != Level::CargoType::LOGS) continue;
        // The zones hold point numbers in the same counting as finishPointNum, so nothing is
        // subtracted here.
        EXPECT_NE(std::find(zones.begin(), zones.end(), l.finishPointNum), zones.end()) << "level " << k + 1;
    }
}

TEST(LevelCatalogue, ShippedTutorialsLoad) {
    const TutorialTexts t =
        LevelCatalogueFile::loadTutorials(LevelCatalogueFile::defaultDirectory() / "tutorials.json");
    EXPECT_GE(t.gameTutorialMessages.size(), 3u);
    EXPECT_GE(t.freerideTutorialMessages.size(), 2u);
    for (const auto& m : t.gameTutorialMessages) EXPECT_FALSE(m.empty());
    for (const auto& m : t.freerideTutorialMessages) EXPECT_FALSE(m.empty());
}

// No two number fields of kOneLevel hold the same value, so a parser that mixed up two of them
// would be caught.
TEST(LevelCatalogueFile, ReadsEveryFieldOfALevel) {
    const std::vector<Level> levels = LevelCatalogue::parseLevels(kOneLevel);
    ASSERT_EQ(levels.size(), 1u);
    const Level& l = levels[0];
    EXPECT_EQ(l.state, Level::LevelState::Open);
    EXPECT_FALSE(l.night);
    EXPECT_TRUE(l.enableCrashes);
    EXPECT_EQ(l.crashCount, 3);
    EXPECT_FALSE(l.loadLogs);
    EXPECT_EQ(l.logsCount, 0);
    EXPECT_TRUE(l.enableCargo);
    EXPECT_EQ(l.cargoType, Level::CargoType::BARRELS);
    EXPECT_EQ(l.startPointNum, 2);
    EXPECT_EQ(l.finishPointNum, 4);
    EXPECT_EQ(l.bonus, 150);
    EXPECT_EQ(l.timeLimit, 90);
    EXPECT_EQ(l.checkPoints, (std::vector<std::int32_t>{4, 7, 2}));
    EXPECT_EQ(l.tutorial, "Go.");
}

TEST(LevelCatalogueFile, AcceptsEnumNumbersAndATitle) {
    // Enums may be given as numbers: state 2 is Clear and cargo type 0 is LOGS. The title added in
    // front is accepted although the level has no field for it.
    const auto levels =
        LevelCatalogue::parseLevels(edited(R"("state": "Open")", R"("title": "T", "state": 2)"));
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].state, Level::LevelState::Clear);
    EXPECT_EQ(LevelCatalogue::parseLevels(edited(R"("BARRELS")", "0"))[0].cargoType, Level::CargoType::LOGS);
}

TEST(LevelCatalogueFile, RejectsMalformedLevelsNamingTheField) {
    struct Case {
        std::string json;
        std::string mentions;
    };
    // Each case breaks one rule, and its second string is what the message must contain. They
    // cover a missing field, wrong types, a fraction, 3000000000, which is above the signed 32-bit
    // maximum of 2147483647, and enum names or numbers that do not exist. The misspelt "timeLimt"
    // stands beside the correct key, so it is refused as unknown and not because something is
    // missing.
    const Case cases[] = {
        {edited(R"("night": false, )", ""), "\"night\""},
        {edited(R"("night": false)", R"("night": 0)"), "\"night\""},
        {edited(R"("crashCount": 3)", R"("crashCount": 3.5)"), "\"crashCount\""},
        {edited(R"("crashCount": 3)", R"("crashCount": "3")"), "\"crashCount\""},
        {edited(R"("bonus": 150)", R"("bonus": 3000000000)"), "\"bonus\""},
        {edited(R"("state": "Open")", R"("state": "Opened")"), "\"state\""},
        {edited(R"("state": "Open")", R"("state": 3)"), "\"state\""},
        {edited(R"("cargoType": "BARRELS")", R"("cargoType": "barrels")"), "\"cargoType\""},
        {edited(R"([4, 7, 2])", R"([4, "7", 2])"), "\"checkPoints\""},
        {edited(R"("tutorial": "Go.")", R"("tutorial": ["Go."])"), "\"tutorial\""},
        {edited(R"("timeLimit": 90)", R"("timeLimt": 90, "timeLimit": 90)"), "\"timeLimt\""},
        {edited(R"("state": "Open")", R"("title": 5, "state": "Open")"), "\"title\""},
        {R"({"levels": []})", "at least one"},
        {R"({"levels": {}})", "\"levels\""},
        {R"({"level": []})", "\"levels\""},
        {R"({"levels": [1]})", "level 1"},
        {R"({"levels": [)", "not valid JSON"},
        {"", "not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            LevelCatalogue::parseLevels(c.json, "test.json");
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const LevelCatalogueError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
            // rfind with position 0 can match only at the very start, so the message has to begin
            // with the source name passed to parseLevels.
            EXPECT_EQ(what.rfind("test.json", 0), 0u) << what;
        }
    }
}

TEST(LevelCatalogueFile, RejectsMalformedTutorials) {
    // In order: a list left out, an entry that is not a string, an empty list, an unknown key, and
    // a top level that is not an object.
    const char* bad[] = {
        R"({"gameTutorialMessages": ["a"]})",
        R"({"gameTutorialMessages": ["a"], "freerideTutorialMessages": [1]})",
        R"({"gameTutorialMessages": [], "freerideTutorialMessages": ["b"]})",
        R"({"gameTutorialMessages": ["a"], "freerideTutorialMessages": ["b"], "extra": 1})",
        R"(["a"])",
    };
    for (const char* json : bad)
        EXPECT_THROW(LevelCatalogue::parseTutorials(json), LevelCatalogueError) << json;
    const TutorialTexts t = LevelCatalogue::parseTutorials(
        R"({"gameTutorialMessages": ["a", "b"], "freerideTutorialMessages": ["c"]})");
    EXPECT_EQ(t.gameTutorialMessages, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.freerideTutorialMessages, (std::vector<std::string>{"c"}));
}

TEST(LevelCatalogueFile, MissingFileNamesThePath) {
    try {
        LevelCatalogueFile::loadLevels("/nonexistent/levels.json");
        // Reached only when the load returned without throwing.
        FAIL();
    } catch (const LevelCatalogueError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/levels.json"), std::string::npos);
    }
}

TEST(LevelCatalogueFile, CheckFindsLevelsThatDoNotFitTheMap) {
    struct Case {
        std::string json;
        std::string problem;  // empty: none expected
    };
    // All of these parse, so what is wrong with them is for check() to find. The map they are held
    // against has 9 spawn points and checkpoints 1 to 8, which puts finish 10 and checkpoint 70
    // outside it. A single checkpoint is refused, yet the loading level passes with none.
    const Case cases[] = {
        {kOneLevel, ""},
        {edited(R"("startPointNum": 2)", R"("startPointNum": 0)"), "startPointNum 0"},
        {edited(R"("finishPointNum": 4)", R"("finishPointNum": 10)"), "finishPointNum 10"},
        {edited(R"([4, 7, 2])", R"([4, 70, 2])"), "checkpoint 70"},
        {edited(R"([4, 7, 2])", R"([4])"), "one checkpoint"},
        {edited(R"("loadLogs": false)", R"("loadLogs": true)"), "exclude"},
        {kLoadingLevel, ""},
        {edited(R"("state": "Open")", R"("state": "Close")"), "no level is open"},
        {edited(R"("tutorial": "Go.")", R"("tutorial": "")"), "tutorial"},
    };
    const std::vector<int> inds{1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        const std::vector<Level> levels = LevelCatalogue::parseLevels(c.json);
        const auto problems = LevelCatalogueFile::check(levels, 9, inds);
        // The valid levels must give no problems at all. A broken one may give several, since one
        // edit can upset more than one rule, and it is enough that the expected text is in one of
        // them.
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << c.json << (problems.empty() ? "" : problems[0]);
        } else {
            EXPECT_TRUE(
                std::any_of(problems.begin(), problems.end(),
                            [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }))
                << c.problem << " not reported for " << c.json;
        }
    }
}

TEST(LevelCatalogueFile, CheckWantsLogsToLoad) {
    // Fields not set here keep their LevelSettings defaults. Exactly one problem is demanded, so
    // those defaults must themselves pass the check with 9 points and no checkpoints; a default
    // that stops doing so breaks this test too.
    Level l;
    l.state = Level::LevelState::Open;
    l.loadLogs = true;
    l.logsCount = 0;
    l.tutorial = "x";
    const auto problems = LevelCatalogueFile::check({l}, 9, {});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("logsCount"), std::string::npos);
}
