/*
 * Reads typed values from a line's words through a single cursor that moves only forward. next()
 * is the basis of the typed readers and throws when the words run out, while take() moves on only
 * when the word matches, which makes optional words possible. NumberTest builds on both to read a
 * comparison and later apply it to a value.
 */
#include "drivers/scenario/ScenarioWords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace loghaul::content {

std::optional<std::string> ScenarioWords::peek() const {
    if (done()) return std::nullopt;
    return words_[at_];
}

// The reference points into the caller's word list, which must outlive its use.
const std::string& ScenarioWords::next(const std::string& what) {
    if (done()) throw ScenarioSyntaxError("missing " + what);
    return words_[at_++];
}

bool ScenarioWords::take(const std::string& word) {
    if (done() || words_[at_] != word) return false;
    ++at_;
    return true;
}

std::optional<double> ScenarioWords::toNumber(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be used up, so "5m" is refused rather than read as 5. Infinity, NaN and
    // values too large for a double are refused too.
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double ScenarioWords::number(const std::string& what) {
    const std::string& w = next(what);
    const auto v = toNumber(w);
    if (!v) throw ScenarioSyntaxError(what + " must be a number, not '" + w + "'");
    return *v;
}

long ScenarioWords::integer(const std::string& what, long min, long max) {
    const std::string& w = next(what);
    const auto v = toNumber(w);
    // The value is checked as a double before the cast, so "1e2" passes as 100 and "2.5" fails.
    // Both limits are allowed values.
    if (!v || *v != std::floor(*v) || *v < static_cast<double>(min) || *v > static_cast<double>(max))
        throw ScenarioSyntaxError(what + " must be a whole number from " + std::to_string(min) + " to " +
                                  std::to_string(max) + ", not '" + w + "'");
    return static_cast<long>(*v);
}

std::string ScenarioWords::oneOf(const std::string& what, const std::vector<std::string>& choices) {
    const std::string& w = next(what);
    for (const std::string& c : choices)
        if (w == c) return w;
    std::string list;
    for (const std::string& c : choices) list += (list.empty() ? "" : ", ") + c;
    throw ScenarioSyntaxError(what + " must be one of " + list + ", not '" + w + "'");
}

glm::vec3 ScenarioWords::point() {
    // One after the other: the order of a constructor's arguments is not the order of reading.
    const float x = static_cast<float>(number("x"));
    const float y = static_cast<float>(number("y"));
    const float z = static_cast<float>(number("z"));
    return {x, y, z};
}

void ScenarioWords::end() const {
    if (!done()) throw ScenarioSyntaxError("unexpected '" + words_[at_] + "' at the end of the line");
}

std::string ScenarioWords::format(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

NumberTest NumberTest::read(ScenarioWords& words, const std::string& what) {
    NumberTest t;
    // The operator must be a word of its own: ">= 5" works, but ">=5" is not taken here and then
    // fails as a number.
    for (const char* op : {"=", "==", "!=", "<", "<=", ">", ">="})
        if (words.take(op)) {
            t.op = op;
            if (t.op == "==") t.op = "=";
            break;
        }
    t.value = words.number(what);
    return t;
}

bool NumberTest::holds(double v) const {
    // The tolerance widens =, <= and >= but not the strict tests. Against 5, a value of 4.995
    // therefore satisfies both "= 5" and "< 5", while 5.005 satisfies "<= 5" but not "> 5".
    constexpr double kTolerance = 0.01;
    if (op == "=") return std::abs(v - value) <= kTolerance;
    if (op == "!=") return std::abs(v - value) > kTolerance;
    if (op == "<") return v < value;
    if (op == "<=") return v <= value + kTolerance;
    if (op == ">") return v > value;
    return v >= value - kTolerance;
}

std::string NumberTest::describe() const {
    return (op == "=" ? "" : op + " ") + ScenarioWords::format(value);
}

}  // namespace loghaul::content
