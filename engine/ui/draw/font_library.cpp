#include "engine/ui/draw/font_library.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include "lazy/fontconfig.h"
#include "lazy/freetype.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace mt {

namespace {

FT_Face ft(void* f) { return static_cast<FT_Face>(f); }

// A font file read as FreeType asks for its bytes instead of mapped whole: a CJK font is about
// 20 MB, and every page of the mapping that a glyph or table look-up touches stays resident with
// the pages around it (6 MB for the two faces of a level's texts). Read, only the tables FreeType
// keeps are in memory.
struct FontFileStream {
    FT_StreamRec rec{};
    int fd = -1;
};

unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    // A count of 0 is a seek: 0 says it may go there.
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void closeFontFile(FT_Stream stream) {
    auto* s = reinterpret_cast<FontFileStream*>(stream);
    if (s->fd >= 0) ::close(s->fd);
    delete s;
}

// FreeType owns the stream from here on: it closes it when the face is done or cannot be made.
FT_Error openFace(FT_Library library, const std::filesystem::path& path, long index, FT_Face* face) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return FT_Err_Cannot_Open_Stream;
    }
    auto* s = new FontFileStream();
    s->fd = fd;
    s->rec.size = static_cast<unsigned long>(st.st_size);
    s->rec.descriptor.value = fd;
    s->rec.read = readFontFile;
    s->rec.close = closeFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &s->rec;
    return FT_Open_Face(library, &args, index, face);
}

// fontconfig keeps its configuration from first use until FcFini; we hand it back when the last
// user is done, so that nothing of it outlives the fonts (and leak checkers stay quiet).
int fontconfigUsers = 0;
void useFontconfig() { ++fontconfigUsers; }
void doneWithFontconfig() {
    if (--fontconfigUsers == 0) FcFini();
}
struct FontconfigUse {
    FontconfigUse() { useFontconfig(); }
    ~FontconfigUse() { doneWithFontconfig(); }
    FontconfigUse(const FontconfigUse&) = delete;
    FontconfigUse& operator=(const FontconfigUse&) = delete;
};

// Ideographs that any face fit for the game's texts must have ("中文游戏").
constexpr FcChar32 kProbe[] = {0x4E2D, 0x6587, 0x6E38, 0x620F};

bool coversChinese(FcPattern* p) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
    return std::all_of(std::begin(kProbe), std::end(kProbe), [&](FcChar32 c) { return FcCharSetHasChar(cs, c); });
}

bool isBold(FcPattern* p) {
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    return weight >= FC_WEIGHT_BOLD;
}

std::optional<FontFile> fileOf(FcPattern* p) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    int index = 0;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(file), index};
}

// Each key of the advance cache: code point, pixel size and style in one number.
std::uint64_t advanceKey(char32_t c, int px, unsigned style) {
    return static_cast<std::uint64_t>(c) | (static_cast<std::uint64_t>(px) << 21) | (static_cast<std::uint64_t>(style) << 40);
}

// Emboldening widens a glyph by this much, in pixels (as FreeType's own synthetic bold does).
float emboldenWidth(int px) { return static_cast<float>(px) / 24.0f; }

}  // namespace

// ---------------------------------------------------------------- FontFace

FontFace::~FontFace() {
    if (face_) FT_Done_Face(ft(face_));
}

bool FontFace::setSize(int px) {
    if (px == size_) return true;
    if (FT_Set_Pixel_Sizes(ft(face_), 0, static_cast<FT_UInt>(px)) != 0) return false;
    size_ = px;
    return true;
}

bool FontFace::hasGlyph(char32_t c) const { return FT_Get_Char_Index(ft(face_), c) != 0; }

FontMetrics FontFace::metrics(int px) const {
    const float em = static_cast<float>(px);
    // A little air between lines: faces whose own measures pack lines tightly (the CJK fonts'
    // typographic metrics are exactly one em) get 1.2 em.
    const float natural = ascent_ + descent_ + lineGap_;
    return {ascent_ * em, descent_ * em, std::max(natural, 1.2f) * em};
}

float FontFace::advance(char32_t c, int px, unsigned style) {
    const std::uint64_t key = advanceKey(c, px, style);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    float a = 0;
    const FT_UInt index = FT_Get_Char_Index(ft(face_), c);
    FT_Fixed adv = 0;
    if (index && setSize(px) && FT_Get_Advance(ft(face_), index, FT_LOAD_NO_HINTING, &adv) == 0)
        a = static_cast<float>(adv) / 65536.0f;
    if (index && (style & kGlyphEmbolden)) a += emboldenWidth(px);
    advances_.emplace(key, a);
    return a;
}

bool FontFace::rasterize(char32_t c, int px, unsigned style, GlyphBitmap& out) {
    const FT_UInt index = FT_Get_Char_Index(ft(face_), c);
    if (!index || !setSize(px)) return false;
    FT_Face f = ft(face_);
    // Light hinting: crisp horizontal strokes, glyph shapes and advances left as designed.
    if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = f->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (style & kGlyphSlant) FT_GlyphSlot_Oblique(slot);
        if (style & kGlyphEmbolden) {
            const FT_Pos strength = static_cast<FT_Pos>(std::lround(emboldenWidth(px) * 64));
            FT_Outline_Embolden(&slot->outline, strength);
            // Emboldening grows the outline by half the strength on every side; keep its left edge
            // where the design had it (the advance grows by the whole strength).
            FT_Outline_Translate(&slot->outline, strength / 2, 0);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::uint8_t* dst = out.coverage.data() + static_cast<std::size_t>(y) * out.width;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(dst, row, static_cast<std::size_t>(out.width));
        } else {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- FontLibrary

FontLibrary::FontLibrary(FontSettings settings) : settings_(std::move(settings)) {}

// The faces are opened on first use: a run that never lays out a text (a headless ride) pays
// nothing for fontconfig's set-up and the CJK face.
void FontLibrary::load() const {
    if (loaded_) return;
    loaded_ = true;
    auto& self = const_cast<FontLibrary&>(*this);
    useFontconfig();
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        self.problem_ = "FreeType could not start; texts are drawn as boxes";
        return;
    }
    self.library_ = lib;
    if (!settings_.fontFile.empty()) {
        self.regular_ = self.open({settings_.fontFile, 0});
        if (!regular_) self.problem_ = "cannot open the font file " + settings_.fontFile.string() + "; using the system's Chinese font";
    }
    if (!regular_) {
        if (auto f = findCjkFont(false)) self.regular_ = self.open(*f);
        if (regular_) {
            if (auto b = findCjkFont(true)) self.bold_ = self.open(*b);
        }
    }
    if (!regular_) self.problem_ = "no font with Chinese glyphs found (install fonts-noto-cjk or pass --font); texts are drawn as boxes";
}

FontLibrary::~FontLibrary() {
    if (!loaded_) return;
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    doneWithFontconfig();
}

FontFace* FontLibrary::open(const FontFile& file) {
    for (auto& f : faces_)
        if (f->file_ == file) return f.get();
    if (!library_) return nullptr;
    FT_Face face = nullptr;
    if (openFace(static_cast<FT_Library>(library_), file.path, file.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto f = std::unique_ptr<FontFace>(new FontFace());
    f->face_ = face;
    f->id_ = static_cast<int>(faces_.size()) + 1;
    f->file_ = file;
    f->family_ = face->family_name ? face->family_name : "";
    f->bold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    f->unitsPerEm_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    const float upm = f->unitsPerEm_;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0 && os2->sTypoAscender > os2->sTypoDescender) {
        f->ascent_ = os2->sTypoAscender / upm;
        f->descent_ = -os2->sTypoDescender / upm;
        f->lineGap_ = std::max<float>(0, os2->sTypoLineGap) / upm;
    } else if (face->ascender > 0) {
        f->ascent_ = face->ascender / upm;
        f->descent_ = -face->descender / upm;
        f->lineGap_ = std::max<float>(0, face->height - face->ascender + face->descender) / upm;
    }
    faces_.push_back(std::move(f));
    return faces_.back().get();
}

FontLibrary::Choice FontLibrary::face(std::string_view name, bool bold) {
    load();
    FontFace* base = regular_;
    if (!name.empty()) {
        auto it = named_.find(std::string(name));
        if (it == named_.end()) {
            FontFace* f = nullptr;
            if (auto path = resolveResource(name)) f = open({*path, 0});
            if (!f) Log::line("UI font \"" + std::string(name) + "\" not found; using the default font");
            it = named_.emplace(std::string(name), f ? f : regular_).first;
        }
        base = it->second;
        if (base != regular_) return {base, bold && !base->bold()};
    }
    if (bold && bold_) return {bold_, false};
    return {base, bold && base && !base->bold()};
}

std::optional<std::filesystem::path> FontLibrary::resolveResource(std::string_view name) const {
    namespace fs = std::filesystem;
    if (settings_.resourceRoot.empty()) return std::nullopt;
    const fs::path rel(name);
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(settings_.resourceRoot, ec);
    for (const char* ext : {"", ".ttf", ".otf", ".ttc"}) {
        fs::path p = settings_.resourceRoot / rel;
        p += ext;
        if (!fs::is_regular_file(p, ec)) continue;
        // A link inside the folder may still point out of it.
        const fs::path real = fs::weakly_canonical(p, ec);
        auto [r, _] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (r == root.end()) return real;
    }
    return std::nullopt;
}

std::optional<FontFile> FontLibrary::findCjkFont(bool bold) {
    const FontconfigUse use;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK SC"));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::optional<FontFile> found;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        if (coversChinese(match) && (!bold || isBold(match))) found = fileOf(match);
        FcPatternDestroy(match);
    }
    // The preferred family is missing: any installed face that covers Chinese will do.
    if (!found) {
        if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < set->nfont && !found; ++i) {
                FcPattern* p = set->fonts[i];
                if (coversChinese(p) && (!bold || isBold(p))) found = fileOf(p);
            }
            FcFontSetDestroy(set);
        }
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace mt
