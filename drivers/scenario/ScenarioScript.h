#pragma once

#include <string>
#include <vector>

namespace loghaul::content {

// One line of a scenario file that says something: its number in the file and its words. A word in
// double quotes may hold spaces (\" and \\ inside it stand for " and \).
struct ScenarioLine {
    int number = 0;
    std::vector<std::string> words;
    std::string error;  // a mistake of form (an unclosed quote); then there are no words
};

// A scenario file split into lines of words, with the mistakes of its form (an unclosed quote).
// Blank lines and lines whose first word starts with '#' say nothing.
struct ScenarioScript {
    std::string file;
    std::vector<ScenarioLine> lines;  // in file order, those with a mistake of form too
    std::vector<std::string> errors;  // of the file as a whole ("FILE: cannot be read")

    static ScenarioScript parse(const std::string& source, const std::string& fileName);
    // An unreadable file is one error.
    static ScenarioScript load(const std::string& path);

    std::string where(int line) const { return file + ":" + std::to_string(line); }
};

}  // namespace loghaul::content
