/*
 * Finds, loads and rasterises TrueType fonts, and decodes the UTF-8 text drawn with them. A path
 * search leads to load(), which keeps the file's bytes in memory. atlas() later turns them into a
 * packed alpha bitmap and a table of glyph quads, cached by whole pixel size. It changes that
 * cache without a lock, so calls on one font must not overlap.
 */
#include "render/Font.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "platform/core/Log.h"

namespace render {

// stbtt_fontinfo points into the font bytes rather than copying them, so data_ must stay unchanged
// for as long as this is used.
struct Font::Info {
    stbtt_fontinfo font;
};

namespace {

// Latin with Western and Central European letters, Greek, Cyrillic, common punctuation, the
// euro sign and arrows.
struct Range {
    int first;
    int count;
};
// Each entry is a first code point and a count: {0x391, 57} covers 0x391 to 0x3C9. The atlas code
// walks this table several times and relies on the same order each time.
constexpr Range kRanges[] = {{32, 95},    {160, 224},  {0x391, 57}, {0x400, 96}, {0x2010, 0x18}, {0x2030, 8},
                             {0x20AC, 1}, {0x2190, 4}, {0x2122, 1}, {0x2026, 1}, {0xFFFD, 1}};

// Ids start at 1, which leaves 0 for a font that has not finished loading. The atomic keeps them
// distinct across threads.
uint64_t nextFontId() {
    static std::atomic<uint64_t> n{0};
    return ++n;
}

}  // namespace

// The lead byte gives the number of continuation bytes, and each of those adds six bits. For E2 82
// AC, cp goes 0x2, 0x82, 0x20AC and `i` moves on by 3. The caller must keep `i` below s.size().
uint32_t decodeUtf8(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the string uses up the rest and yields a single U+FFFD.
    if (i + extra >= s.size()) {
        i = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Stop at the offending byte, not after it, so that it is decoded by itself next: C3
            // 41 gives U+FFFD and then 'A'.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

const Font::Glyph& Font::Atlas::glyph(uint32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    return it != glyphs.end() ? it->second : missing;
}

std::vector<std::string> Font::searchPaths(bool bold) {
    // Where fonts-dejavu-core puts them, under each of the system's data folders.
    const char* env = std::getenv("XDG_DATA_DIRS");
    const std::string list = env && *env ? env : "/usr/local/share:/usr/share";
    std::vector<std::string> dirs;
    // Splits at colons, dropping empty entries, trailing slashes and repeats while keeping the
    // order: "/a/::/a" yields just "/a". After the last entry `at` becomes size + 1, which ends
    // the loop.
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find(':', at), list.size());
        std::string dir = list.substr(at, end - at);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
        at = end + 1;
    }
    if (std::find(dirs.begin(), dirs.end(), "/usr/share") == dirs.end()) dirs.push_back("/usr/share");
    std::vector<std::string> paths;
    for (const std::string& dir : dirs)
        paths.push_back(dir + "/fonts/truetype/dejavu/" + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
    return paths;
}

std::string Font::defaultPath(bool bold) {
    const std::vector<std::string> paths = searchPaths(bold);
    // With an error code the file test does not throw, so a folder that cannot be examined counts
    // as a miss and the search goes on.
    std::error_code ec;
    for (const std::string& p : paths)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

std::shared_ptr<Font> Font::loadDefault(bool bold) {
    const std::string path = defaultPath(bold);
    if (path.empty()) {
        std::string where;
        for (const std::string& p : searchPaths(bold)) where += (where.empty() ? "" : ", ") + p;
        platform::Log::error("render: the font is missing (install fonts-dejavu-core): looked for " + where);
        return nullptr;
    }
    return load(path);
}

std::shared_ptr<Font> Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        platform::Log::error("render: font not found: " + path);
        return nullptr;
    }
    std::shared_ptr<Font> f(new Font);
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->path_ = path;
    f->info_ = std::make_unique<Info>();
    int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (f->data_.empty() || offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
        platform::Log::error("render: not a TrueType font: " + path);
        return nullptr;
    }
    f->id_ = nextFontId();
    return f;
}

// The result is kept even when it is null, so a missing font is searched for and logged once, not
// at every call.
std::shared_ptr<Font> Font::regular() {
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    std::call_once(once, [] { font = loadDefault(false); });
    return font;
}

std::shared_ptr<Font> Font::bold() {
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    std::call_once(once, [] { font = loadDefault(true); });
    return font;
}

Font::~Font() = default;

// The table's value is in font units and is scaled to pixels here. Pass the atlas's own pixelSize,
// since this size is not clamped the way atlas() clamps its argument.
float Font::kerning(uint32_t left, uint32_t right, int pixelSize) const {
    float scale = stbtt_ScaleForPixelHeight(&info_->font, static_cast<float>(pixelSize));
    return scale *
           stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right));
}

const Font::Atlas& Font::atlas(float pixelSize) {
    // The rounded size is the cache key, so 12.6 and 13.2 share the atlas for 13, while 2 becomes
    // 4 and 300 becomes 256.
    int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 256);
    auto found = atlases_.find(px);
    if (found != atlases_.end()) return *found->second;

    auto a = std::make_unique<Atlas>();
    a->pixelSize = px;
    const stbtt_fontinfo& fi = info_->font;
    float scale = stbtt_ScaleForPixelHeight(&fi, static_cast<float>(px));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&fi, &asc, &desc, &gap);
    a->ascent = asc * scale;
    // stb gives the descent as a negative number, hence the sign change here and the subtraction
    // below. With asc 800, desc -200, gap 0 and scale 0.01, the results are 8, 2 and 10.
    a->descent = -desc * scale;
    a->lineHeight = (asc - desc + gap) * scale;

    int total = 0;
    for (const Range& r : kRanges) total += r.count;
    // One array serves all ranges, each writing to its own slice from `at`. It is sized in full
    // first because the ranges hold raw pointers into it.
    std::vector<stbtt_packedchar> packed(total);
    std::vector<stbtt_pack_range> ranges;
    int at = 0;
    for (const Range& r : kRanges) {
        stbtt_pack_range pr{};
        pr.font_size = static_cast<float>(px);
        pr.first_unicode_codepoint_in_range = r.first;
        pr.num_chars = r.count;
        pr.chardata_for_range = packed.data() + at;
        ranges.push_back(pr);
        at += r.count;
    }
    // Small text gets horizontal oversampling for smoother edges.
    int over = px <= 32 ? 2 : 1;
    // Every try rasterises all the glyphs it places: start at the first square that can hold the
    // glyphs' boxes at all.
    long long area = 0;
    for (const Range& r : kRanges) {
        for (int k = 0; k < r.count; ++k) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBoxSubpixel(&fi, r.first + k, scale * over, scale, 0, 0, &x0, &y0, &x1,
                                                &y1);
            area += static_cast<long long>(x1 - x0) * (y1 - y0);
        }
    }
    // Doubles until the area fits: for 300000 pixels, 512 squared is 262144 and too small, so the
    // first try is 1024.
    int side = 256;
    while (side < 4096 && static_cast<long long>(side) * side < area) side *= 2;
    bool ok = false;
    while (!ok && side <= 4096) {
        a->width = a->height = side;
        // Each try begins with a cleared bitmap of the new size, because a failed one may have
        // left glyphs behind.
        a->alpha.assign(static_cast<size_t>(side) * side, 0);
        stbtt_pack_context pc;
        // The padding of 1 leaves a pixel between glyphs, so that sampling near an edge does not
        // pick up a neighbour.
        if (!stbtt_PackBegin(&pc, a->alpha.data(), side, side, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pc, over, 1);
        ok = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
        stbtt_PackEnd(&pc);
        if (!ok) side *= 2;
    }
    // The atlas is cached even after a failure, so the warning comes once per font and size.
    if (!ok)
        platform::Log::warning("render: font " + path_ + " at " + std::to_string(px) + " px does not fit");

    at = 0;
    for (const Range& r : kRanges) {
        for (int k = 0; k < r.count; ++k) {
            uint32_t cp = static_cast<uint32_t>(r.first + k);
            const stbtt_packedchar& pcd = packed[at + k];
            // Skip code points the font does not have (stb packs its empty glyph for them).
            if (cp != 0xFFFD && cp > 32 && stbtt_FindGlyphIndex(&fi, static_cast<int>(cp)) == 0) continue;
            // The pen starts at zero for every glyph, which makes the quad relative to it. The
            // final 0 turns off snapping to whole pixels.
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(packed.data(), a->width, a->height, at + k, &x, &y, &q, 0);
            Glyph g;
            g.x0 = q.x0;
            g.y0 = q.y0;
            g.x1 = q.x1;
            g.y1 = q.y1;
            g.u0 = q.s0;
            g.v0 = q.t0;
            g.u1 = q.s1;
            g.v1 = q.t1;
            g.advance = pcd.xadvance;
            a->glyphs[cp] = g;
        }
        at += r.count;
    }
    auto q = a->glyphs.find(0xFFFD);
    if (q == a->glyphs.end()) q = a->glyphs.find('?');
    if (q != a->glyphs.end()) a->missing = q->second;
    // Moving the pointer into the map does not move the Atlas itself, and entries are not erased,
    // so the returned reference lasts as long as the font.
    const Atlas& ref = *a;
    atlases_.emplace(px, std::move(a));
    return ref;
}

}  // namespace render
