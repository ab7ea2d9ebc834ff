// The recorded wins hold nothing a player lacks: the key files only keys (the menus worked with
// the focus and Enter), the pointer files only fingers and clicks; no widget pressed by name.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Recorded {
    const char* file;
    std::vector<std::string> allowed;  // first words of a line, besides comments and set-up
};

std::string firstWord(const std::string& line) {
    std::istringstream in(line);
    std::string w;
    in >> w;
    return w;
}

TEST(RecordedWinsForm, OnlyThePlayersInput) {
    const std::vector<std::string> common = {"frames", "set", "expect"};
    const Recorded cases[] = {
        {"win_level1_keys.scn", {"key"}},
        {"win_level3_keys.scn", {"key"}},
        {"win_level1_pointer.scn", {"pointer", "click"}},
        {"win_level3_pointer.scn", {"pointer", "click"}},
    };
    for (const Recorded& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(LOGHAUL_SOURCE_DIR) + "/tests/scenarios/" + c.file);
        ASSERT_TRUE(in) << "cannot read it";
        std::string line;
        int n = 0, inputs = 0;
        while (std::getline(in, line)) {
            ++n;
            const std::string w = firstWord(line);
            if (w.empty() || w[0] == '#') continue;
            if (w == "set") {
                EXPECT_EQ(line.rfind("set level ", 0), 0u) << "line " << n << ": " << line;
            }
            bool ok = false;
            for (const std::string& a : common) ok = ok || w == a;
            for (const std::string& a : c.allowed) {
                ok = ok || w == a;
                inputs += w == a;
            }
            EXPECT_TRUE(ok) << "line " << n << ": " << line;
        }
        EXPECT_GT(inputs, 100);
    }
}

}  // namespace
