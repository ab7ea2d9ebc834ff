// How far two pictures of the same screen differ, for checking that a change to the renderer
// keeps the picture: mean absolute difference per channel (0 to 255) and the share of pixels
// whose largest channel difference is above a threshold.
// With --marks DIR, writes DIR/<after's name>: the before picture dimmed, the pixels off in red.
//   loghaul-picdiff [--threshold N] [--marks DIR] before.png after.png [before2.png after2.png ...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/Bitmap.h"

namespace {

int compare(const std::string& beforePath, const std::string& afterPath, int threshold,
            const std::string& marks) {
    std::string error;
    const render::Bitmap a = render::Bitmap::load(beforePath, &error);
    if (a.empty()) {
        std::fprintf(stderr, "%s: %s\n", beforePath.c_str(), error.c_str());
        return 2;
    }
    const render::Bitmap b = render::Bitmap::load(afterPath, &error);
    if (b.empty()) {
        std::fprintf(stderr, "%s: %s\n", afterPath.c_str(), error.c_str());
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "%s: %dx%d, %s: %dx%d\n", beforePath.c_str(), a.width, a.height,
                     afterPath.c_str(), b.width, b.height);
        return 2;
    }
    render::Bitmap marked = a;
    double sum[3] = {0, 0, 0};
    long long off = 0;
    int largest = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const render::Rgba p = a.at(x, y), q = b.at(x, y);
            const int d[3] = {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)};
            const int worst = std::max({d[0], d[1], d[2]});
            for (int c = 0; c < 3; ++c) sum[c] += d[c];
            off += worst > threshold;
            const auto dim = static_cast<uint8_t>((p.r + p.g + p.b) / 6);
            marked.set(x, y,
                       worst > threshold ? render::Rgba{255, 0, 0, 255} : render::Rgba{dim, dim, dim, 255});
            largest = std::max(largest, worst);
        }
    if (!marks.empty() &&
        !marked.savePng(
            (std::filesystem::path(marks) / std::filesystem::path(afterPath).filename()).string()))
        return 2;
    const double n = static_cast<double>(a.width) * a.height;
    std::printf("%-40s mean |d| r %.2f g %.2f b %.2f  off by > %d: %.2f%%  largest %d\n", afterPath.c_str(),
                sum[0] / n, sum[1] / n, sum[2] / n, threshold, 100.0 * off / n, largest);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int threshold = 24;
    std::string marks;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threshold" && i + 1 < argc)
            threshold = std::atoi(argv[++i]);
        else if (arg == "--marks" && i + 1 < argc)
            marks = argv[++i];
        else
            files.push_back(arg);
    }
    if (files.empty() || files.size() % 2 != 0) {
        std::fprintf(stderr,
                     "usage: loghaul-picdiff [--threshold N] [--marks DIR] before.png after.png [...]\n");
        return 2;
    }
    int status = 0;
    for (size_t i = 0; i < files.size(); i += 2)
        status = std::max(status, compare(files[i], files[i + 1], threshold, marks));
    return status;
}
