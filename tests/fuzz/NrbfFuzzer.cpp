// libFuzzer harness for the MS-NRBF reader (not part of the CMake build):
//   clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -I/usr/include \
//     tests/fuzz/NrbfFuzzer.cpp data/nrbf/*.cpp data/GameData.cpp data/GameDataObject.cpp \
//     data/SaveFormat.cpp -o /tmp/nrbf-fuzzer
//   /tmp/nrbf-fuzzer -max_total_time=300 /tmp/corpus tests/data/vectors tests/data/nrbf-regressions
// Keep what it finds in tests/data/nrbf-regressions/ as NAME.bin.

#include <cstdlib>
#include <cstdio>

#include "tests/data/NrbfCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = loghaul::test::checkNrbfInput({data, size});
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
