/*
 * Splits scenario text into numbered lines of words without knowing any command. load() reads the
 * whole file and hands it to parse(), which runs splitWords on each line. A malformed line is kept
 * with its error, so that one bad line does not hide mistakes further down.
 */
#include "drivers/scenario/ScenarioScript.h"

#include <fstream>
#include <sstream>

namespace loghaul::content {

namespace {

// Splits one line; false (with `error` set) on an unclosed quote or a bad escape.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        // A '#' starts a comment only as the first word; later in the line it is an ordinary
        // character.
        if (words.empty() && line[i] == '#') return true;
        std::string word;
        // Quotes count only at the start of a word: ab"c d" gives the two words ab"c and d". An
        // empty pair of quotes gives an empty word, and text right after a closing quote starts a
        // new word.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                        error = "only \\\" and \\\\ may follow a backslash in a quoted word";
                        return false;
                    }
                    word += line[i++];
                    continue;
                }
                word += c;
            }
            if (!closed) {
                error = "a quoted word is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

}  // namespace

ScenarioScript ScenarioScript::parse(const std::string& source, const std::string& fileName) {
    ScenarioScript s;
    s.file = fileName;
    std::istringstream in(source);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        ScenarioLine line;
        line.number = number;
        std::string error;
        if (!splitWords(text, line.words, error)) {
            // Words read before the mistake are already in the list, so they are dropped to keep a
            // half-read line from being compiled.
            line.words.clear();
            line.error = error;
        }
        // Silent lines are dropped but were counted above, so the numbers still match the file.
        if (!line.words.empty() || !line.error.empty()) s.lines.push_back(std::move(line));
    }
    return s;
}

ScenarioScript ScenarioScript::load(const std::string& path) {
    // Binary mode may leave a '\r' at the end of each line, which splitWords skips as a blank.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ScenarioScript s;
        s.file = path;
        s.errors.push_back(path + ": the scenario file cannot be read");
        return s;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

}  // namespace loghaul::content
