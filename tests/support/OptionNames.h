#pragma once

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace loghaul::test {

// The long options ("--name") a text mentions.
inline std::set<std::string> optionNames(const std::string& text) {
    static const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

// The long options a troff manual page mentions (it writes each '-' as "\-"); empty when unreadable.
inline std::set<std::string> manualPageOptions(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return optionNames(std::regex_replace(text.str(), std::regex(R"(\\-)"), "-"));
}

}  // namespace loghaul::test
