#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace render {

// A TrueType font (stb_truetype) rasterised on demand into one alpha atlas per pixel size. CPU
// only: the canvas uploads the atlases.
class Font {
  public:
    struct Glyph {
        // Quad relative to the pen on the baseline, pixels, y down.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
    };
    struct Atlas {
        int pixelSize = 0;
        float ascent = 0;   // above the baseline, positive
        float descent = 0;  // below the baseline, positive
        float lineHeight = 0;
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;
        std::unordered_map<uint32_t, Glyph> glyphs;
        Glyph missing;  // drawn for code points the font lacks
        const Glyph& glyph(uint32_t codepoint) const;
    };

    // Null (and a log line) when the file is missing or not a font.
    static std::shared_ptr<Font> load(const std::string& path);
    // DejaVu Sans (fonts-dejavu-core), shared, loaded once; null when not installed.
    static std::shared_ptr<Font> regular();
    static std::shared_ptr<Font> bold();
    // The first of searchPaths() that exists; empty when none does.
    static std::string defaultPath(bool bold);
    // DejaVu Sans under each folder of $XDG_DATA_DIRS, then /usr/share.
    static std::vector<std::string> searchPaths(bool bold);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const { return path_; }
    uint64_t id() const { return id_; }
    // The atlas for a size in pixels (rounded, clamped to [4, 256]); built at first use.
    const Atlas& atlas(float pixelSize);
    float kerning(uint32_t left, uint32_t right, int pixelSize) const;
    size_t atlasCount() const { return atlases_.size(); }

  private:
    Font() = default;
    static std::shared_ptr<Font> loadDefault(bool bold);
    struct Info;
    std::unique_ptr<Info> info_;
    std::vector<uint8_t> data_;
    std::string path_;
    uint64_t id_ = 0;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

// Decodes one UTF-8 code point at `i` and advances `i`; malformed bytes read as U+FFFD.
uint32_t decodeUtf8(const std::string& s, size_t& i);

}  // namespace render
