#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Median time of one call of f over rounds of `calls` calls each.
template <class F>
double medianNs(F&& f, int rounds, int calls) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < calls; ++c) f();
        const std::chrono::duration<double, std::nano> d = std::chrono::steady_clock::now() - start;
        t.push_back(d.count() / calls);
    }
    std::nth_element(t.begin(), t.begin() + rounds / 2, t.end());
    return t[static_cast<std::size_t>(rounds / 2)];
}
