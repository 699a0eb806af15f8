// Pictures of the levels, drawn by the game itself in a window (under xvfb-run where there is no
// display): the thumbnails the level selection shows, and views of any piece of a course.
//
//   level_pictures                               every level's thumbnail, written as
//                                                content/resources/level_thumb_<level>.png
//   level_pictures --sheet OUT.png               the thumbnails written, tiled five to a row
//   level_pictures --piece LEVEL PIECE OUT.png   the bike at the start of the named piece, seen from
//                                                behind and above, with the gameplay canvas
//
// A thumbnail shows the piece the level is known by (its tunnel, its pools, its planks …) from
// above and behind, with the bike standing before it and the canvases hidden.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "engine/core/core.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "game/level_track.h"
#include "tools/level_ride.h"

namespace {

constexpr int kThumbWidth = 480, kThumbHeight = 270;

std::unique_ptr<mt::GameApp> open(const std::string& level, int width, int height, bool ride) {
    mt::AppOptions o;
    o.frames = 1;
    o.fixedFrames = true;
    o.scene = level;
    o.host = "recording";
    o.content = ride::contentFolder();
    o.width = width;
    o.height = height;
    o.prefs = std::filesystem::temp_directory_path() / ("mototrial-pictures-" + level + ".db");
    std::filesystem::remove(o.prefs);
    if (ride) {
        // Past the settings panel, so the gameplay canvas shows.
        const auto script = std::filesystem::temp_directory_path() / ("mototrial-pictures-" + level + ".json");
        std::string error;
        ride::LevelRun::startTaps().save(script, error);
        o.input = script;
    }
    auto app = std::make_unique<mt::GameApp>(o);
    app->world().log().setEcho(false);
    if (app->run() != 0) return nullptr;
    return app;
}

void frames(mt::GameApp& app, int n) {
    mt::CurrentWorld current(app.world());
    for (int i = 0; i < n; ++i) app.world().frame(static_cast<float>(ride::kFrame));
}

void hide(mt::World& w, const char* path) {
    if (mt::GameObject* o = w.findIncludingInactive(path)) o->setActive(false);
}

// Takes the main camera from the chase camera and puts it at `eye`, looking at `at` (course space).
void aim(mt::World& w, const LevelTrack& course, const mt::Vec3& eye, const mt::Vec3& at) {
    mt::GameObject* cam = w.findIncludingInactive("/Main Camera");
    if (!cam) return;
    if (auto* chase = cam->getComponent<mt::BikeCamera>()) chase->setEnabled(false);
    const mt::Transform& c = course.transform();
    cam->transform().setPosition(c.transformPoint(eye));
    cam->transform().lookAt(c.transformPoint(at));
}

LevelTrack* courseOf(mt::World& w) {
    mt::GameObject* o = w.findIncludingInactive("/Course");
    return o ? o->getComponent<LevelTrack>() : nullptr;
}

// The piece a level is known by: the rarest sight of it, in this order.
std::size_t signaturePiece(const LevelTrack& course) {
    const TrackPieceKind order[] = {TrackPieceKind::tunnel, TrackPieceKind::pool,     TrackPieceKind::plank,
                                    TrackPieceKind::steps,  TrackPieceKind::obstacle, TrackPieceKind::bridge,
                                    TrackPieceKind::gap};
    for (TrackPieceKind k : order)
        for (std::size_t i = 0; i < course.pieces.size(); ++i)
            if (course.pieces[i].kind == k) return i;
    return 0;
}

// The bike standing a few metres before piece `i`, after the physics has settled it there.
void placeBikeBefore(mt::GameApp& app, const LevelTrack& course, std::size_t i) {
    const float z = course.laid()[i].z, y = course.laid()[i].y;
    mt::Transform& bike = mt::BikeControl::instance->transform();
    bike.setPosition(course.transform().transformPoint({0, y + 0.98f, std::max(z - 5, 4.0f)}));
    frames(app, 40);
}

bool thumbnail(const std::string& level) {
    auto app = open(level, kThumbWidth, kThumbHeight, false);
    if (!app) return false;
    mt::World& w = app->world();
    LevelTrack* course = courseOf(w);
    if (!course) return false;
    frames(*app, 30);
    const std::size_t i = signaturePiece(*course);
    placeBikeBefore(*app, *course, i);
    hide(w, "/GameplayCanvas");
    hide(w, "/GameManager/LevelCanvas");
    const float z = course->laid()[i].z, y = course->laid()[i].y;
    aim(w, *course, {7, y + 6, z - 16}, {0, y, z + 12});
    frames(*app, 2);
    const auto out = ride::contentFolder() / "resources" / ("level_thumb_" + level + ".png");
    mt::CurrentWorld current(w);
    const bool ok = mt::Renderer::of(w)->screenshot(out);
    std::printf("%s: %s\n", level.c_str(), ok ? out.filename().c_str() : "could not be written");
    return ok;
}

bool pieceView(const std::string& level, const std::string& piece, const std::string& out) {
    auto app = open(level, 1280, 720, true);
    if (!app) return false;
    mt::World& w = app->world();
    LevelTrack* course = courseOf(w);
    if (!course) return false;
    frames(*app, 75);  // past the start tap
    std::size_t found = course->pieces.size();
    for (std::size_t i = 0; i < course->pieces.size(); ++i)
        if (course->pieces[i].name == piece) found = i;
    if (found == course->pieces.size()) {
        std::fprintf(stderr, "%s has no piece named %s\n", level.c_str(), piece.c_str());
        return false;
    }
    placeBikeBefore(*app, *course, found);
    const float z = course->laid()[found].z, y = course->laid()[found].y;
    aim(w, *course, {3.5f, y + 4.5f, z - 14}, {0, y + 0.5f, z + 14});
    frames(*app, 2);
    mt::CurrentWorld current(w);
    return mt::Renderer::of(w)->screenshot(out);
}

// The thumbnails of `levels`, five to a row on a dark ground.
bool contactSheet(const std::vector<std::string>& levels, const std::filesystem::path& out) {
    constexpr int kGap = 6, kColumns = 5;
    const int rows = (static_cast<int>(levels.size()) + kColumns - 1) / kColumns;
    const int w = kColumns * kThumbWidth + (kColumns + 1) * kGap, h = rows * kThumbHeight + (rows + 1) * kGap;
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(w) * h * 4, 32);
    for (std::size_t n = 0; n < levels.size(); ++n) {
        std::string error;
        auto t = mt::Texture::fromFile(ride::contentFolder() / "resources" / ("level_thumb_" + levels[n] + ".png"), &error);
        if (!t) {
            std::fprintf(stderr, "%s: %s\n", levels[n].c_str(), error.c_str());
            return false;
        }
        const int x0 = kGap + static_cast<int>(n % kColumns) * (kThumbWidth + kGap);
        const int y0 = kGap + static_cast<int>(n / kColumns) * (kThumbHeight + kGap);
        for (int y = 0; y < std::min(t->height(), kThumbHeight); ++y)
            std::copy_n(t->pixels().begin() + static_cast<std::ptrdiff_t>(y) * t->width() * 4,
                        std::min(t->width(), kThumbWidth) * 4,
                        sheet.begin() + (static_cast<std::ptrdiff_t>(y0 + y) * w + x0) * 4);
    }
    return mt::writePng(out, w, h, sheet);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && !std::strcmp(argv[1], "--piece")) return pieceView(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (argc == 3 && !std::strcmp(argv[1], "--sheet")) return contactSheet(ride::levelsInSceneList(), argv[2]) ? 0 : 1;
    if (argc != 1) {
        std::fprintf(stderr, "usage: level_pictures [--sheet OUT.png | --piece LEVEL PIECE OUT.png]\n");
        return 2;
    }
    int bad = 0;
    for (const std::string& level : ride::levelsInSceneList()) bad += !thumbnail(level);
    return bad ? 1 : 0;
}
