#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace loghaul::content {

// A line of a scenario that does not say what it should; its message is for the author.
class ScenarioSyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the words of one scenario line from left to right, with messages that say what is missing.
class ScenarioWords {
  public:
    ScenarioWords(const std::vector<std::string>& words, size_t start) : words_(words), at_(start) {}

    bool done() const { return at_ >= words_.size(); }
    std::optional<std::string> peek() const;
    // The next word; `what` names it in the error when there is none.
    const std::string& next(const std::string& what);
    // The next word when it is `word` (and then it is taken).
    bool take(const std::string& word);
    double number(const std::string& what);
    long integer(const std::string& what, long min, long max);
    // One of `choices`, spelled exactly.
    std::string oneOf(const std::string& what, const std::vector<std::string>& choices);
    // Nothing may follow.
    void end() const;

    static std::optional<double> toNumber(const std::string& word);
    // "X Y Z", read in that order.
    glm::vec3 point();
    static std::string format(double v);

  private:
    const std::vector<std::string>& words_;
    size_t at_;
};

// "[op] number": =, ==, !=, <, <=, >, >= (= when left out). Equality holds within 0.01, so that
// values kept as floats compare to what a line writes.
struct NumberTest {
    std::string op = "=";
    double value = 0;

    static NumberTest read(ScenarioWords& words, const std::string& what);
    bool holds(double v) const;
    std::string describe() const;
};

}  // namespace loghaul::content
