/*
 * Feeds the reader damaged streams made from the reference vectors, prefixes of those vectors and
 * stored regression inputs. Mutated and stored inputs go through the full round-trip check, where
 * an empty string means success; a prefix must be refused with FormatError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/data/Mutations.h"
#include "tests/data/NrbfCheck.h"
#include "tests/data/VectorFiles.h"

using loghaul::test::checkNrbfInput;
using loghaul::test::mutate;

TEST(NrbfFuzz, MutatedVectorsNeverBreakTheReader) {
    // One generator runs through all vectors, so a mutation depends on the draws before it: a
    // failing one is reproduced by replaying from the start.
    std::mt19937 rng(20240611);
    int iterations = 0;
    for (const auto& name : loghaul::test::vectorNames()) {
        const auto original = loghaul::test::readBytes(loghaul::test::vectorPath(name + ".dat"));
        ASSERT_FALSE(original.empty());
        for (int i = 0; i < 5000; ++i, ++iterations) {
            const auto input = mutate(original, rng);
            const std::string fault = checkNrbfInput(input);
            ASSERT_TRUE(fault.empty()) << name << " mutation " << i << ": " << fault;
        }
    }
    // Four vectors of 5000 mutations; adding a vector means changing this figure.
    EXPECT_EQ(iterations, 20000);
}

TEST(NrbfFuzz, EveryTruncationFailsCleanly) {
    for (const auto& name : loghaul::test::vectorNames()) {
        const auto original = loghaul::test::readBytes(loghaul::test::vectorPath(name + ".dat"));
        // Stops one byte short of the whole stream, so a vector must need its very last byte.
        for (std::size_t n = 0; n < original.size(); ++n) {
            const std::span<const std::uint8_t> prefix(original.data(), n);
            EXPECT_THROW(loghaul::nrbf::readStream(prefix), loghaul::nrbf::FormatError)
                << name << " cut at " << n;
        }
    }
}

TEST(NrbfFuzz, RegressionInputsStayHandled) {
    const std::filesystem::path dir = std::string(LOGHAUL_SOURCE_DIR) + "/tests/data/nrbf-regressions";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".bin") continue;
        ++count;
        const auto input = loghaul::test::readBytes(entry.path().string());
        EXPECT_EQ(checkNrbfInput(input), "") << entry.path();
    }
    // An empty folder would otherwise pass without checking anything.
    EXPECT_GT(count, 0);
}
