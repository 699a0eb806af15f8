// The UI's fonts: FreeType faces opened from the file the command line names (--font PATH), or
// else from the CJK font fontconfig finds for Simplified Chinese ("Noto Sans CJK SC" by
// preference), plus font resources by name. The game's texts are Chinese as often as not, so the
// default face must cover them; a glyph a face lacks is drawn as a box by the text drawing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mt {

// A face in a font file; collections (.ttc) hold several.
struct FontFile {
    std::filesystem::path path;
    int index = 0;
    bool operator==(const FontFile&) const = default;
};

// Synthetic styles, for faces that have no bold or italic of their own.
enum GlyphStyle : unsigned { kGlyphRegular = 0, kGlyphEmbolden = 1, kGlyphSlant = 2 };

// A face's vertical measures at one pixel size, in pixels: ascent above and descent below the
// baseline (both positive), and the distance from one baseline to the next.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float lineHeight = 0;
};

// Coverage of one glyph, 8 bits a pixel, top row first; `left` and `top` place its top-left
// corner relative to the pen on the baseline (y up).
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<std::uint8_t> coverage;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Small number naming the face in glyph caches (1 …).
    int id() const { return id_; }
    const FontFile& file() const { return file_; }
    const std::string& family() const { return family_; }
    // The face itself is a bold design (no emboldening needed).
    bool bold() const { return bold_; }

    bool hasGlyph(char32_t c) const;
    FontMetrics metrics(int pixelSize) const;
    // Pen advance in pixels (unhinted, so layout is the same at every position).
    float advance(char32_t c, int pixelSize, unsigned style);
    // False when the face has no such glyph or FreeType cannot render it.
    bool rasterize(char32_t c, int pixelSize, unsigned style, GlyphBitmap& out);

private:
    friend class FontLibrary;
    FontFace() = default;
    bool setSize(int pixelSize);

    void* face_ = nullptr;  // FT_Face
    int id_ = 0;
    FontFile file_;
    std::string family_;
    bool bold_ = false;
    int size_ = 0;
    float unitsPerEm_ = 1000;
    float ascent_ = 0.88f, descent_ = 0.12f, lineGap_ = 0;  // in em
    std::unordered_map<std::uint64_t, float> advances_;
};

struct FontSettings {
    // The default font file; empty: the CJK font fontconfig finds.
    std::filesystem::path fontFile;
    // Where font resources named by texts live (content/resources); a name never leaves it.
    std::filesystem::path resourceRoot;
};

class FontLibrary {
public:
    explicit FontLibrary(FontSettings settings = {});
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face a text asks for and whether it must be emboldened by hand: the font resource
    // `name` (empty: the default face), its bold face where `bold` and one exists. An unknown
    // name falls back to the default face (logged once). Null only when no font could be opened
    // at all; such texts draw boxes.
    struct Choice {
        FontFace* face = nullptr;
        bool embolden = false;
    };
    Choice face(std::string_view name, bool bold);
    FontFace* defaultFace() const {
        load();
        return regular_;
    }
    // Why there is no default face, or which fallbacks were taken; empty when all went as asked.
    const std::string& problem() const {
        load();
        return problem_;
    }
    // Whether the faces have been opened (they are on first use).
    bool loaded() const { return loaded_; }

    // The face fontconfig offers for Simplified Chinese text (regular or bold), when there is one
    // that really covers Chinese. A bold request is answered only by a bold design.
    static std::optional<FontFile> findCjkFont(bool bold);

private:
    FontFace* open(const FontFile& f);
    void load() const;
    std::optional<std::filesystem::path> resolveResource(std::string_view name) const;

    void* library_ = nullptr;  // FT_Library
    FontSettings settings_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    FontFace* regular_ = nullptr;
    FontFace* bold_ = nullptr;
    std::unordered_map<std::string, FontFace*> named_;  // by resource name; unknown ones map to the default
    std::string problem_;
    mutable bool loaded_ = false;
};

}  // namespace mt
