/*
 * Describes the course's data to the global registry, so that its values can be reached by name,
 * as when a scene file is read. It goes from the parts to the whole: the enumeration first, then
 * the plain records, then the components. The strings are the names that data uses and the member
 * pointers say where each value is stored, so renaming a string breaks existing data while
 * renaming a member does not.
 */
#include "engine/core/reflection.h"
#include "game/falling_plank.h"
#include "game/level_track.h"
#include "game/timer.h"

void registerLevelTrackTypes() {
    auto& r = mt::Registry::global();
    using K = TrackPieceKind;
    // Each name is paired with its enumerator, so the order of the enumeration does not matter to
    // data that uses names. A new kind needs its own pair here before it can be chosen by name.
    r.enumeration<K>("TrackPieceKind", {{"flat", K::flat},
                                        {"ramp", K::ramp},
                                        {"gap", K::gap},
                                        {"bridge", K::bridge},
                                        {"steps", K::steps},
                                        {"obstacle", K::obstacle},
                                        {"finish", K::finish},
                                        {"tunnel", K::tunnel},
                                        {"pool", K::pool},
                                        {"plank", K::plank},
                                        {"seesaw", K::seesaw}});
    // Registered ahead of TrackPiece, which holds one of these by value in its "dark" field.
    r.record<TrackDark>("TrackDark")
        .field("fadeTime", &TrackDark::fadeTime)
        .field("skyDark", &TrackDark::skyDark)
        .field("lightDark", &TrackDark::lightDark)
        .field("minLightIntensity", &TrackDark::minLightIntensity)
        .field("useRenderFog", &TrackDark::useRenderFog)
        .field("fogDark", &TrackDark::fogDark)
        .field("maxFog", &TrackDark::maxFog);
    // One record serves all kinds of piece, so fields that a kind does not use are still accepted
    // for it. A member added to the struct stays out of reach by name until it is listed here.
    r.record<TrackPiece>("TrackPiece")
        .field("kind", &TrackPiece::kind)
        .field("name", &TrackPiece::name)
        .field("length", &TrackPiece::length)
        .field("width", &TrackPiece::width)
        .field("height", &TrackPiece::height)
        .field("drop", &TrackPiece::drop)
        .field("count", &TrackPiece::count)
        .field("rise", &TrackPiece::rise)
        .field("run", &TrackPiece::run)
        .field("size", &TrackPiece::size)
        .field("offset", &TrackPiece::offset)
        .field("log", &TrackPiece::log)
        .field("rock", &TrackPiece::rock)
        .field("fall", &TrackPiece::fall)
        .field("delay", &TrackPiece::delay)
        .field("surface", &TrackPiece::surface)
        .field("clearance", &TrackPiece::clearance)
        .field("dark", &TrackPiece::dark);
    r.record<TrackWater>("TrackWater")
        .field("enabled", &TrackWater::enabled)
        .field("level", &TrackWater::level)
        .field("margin", &TrackWater::margin)
        .field("solid", &TrackWater::solid)
        .field("catchHeight", &TrackWater::catchHeight)
        .field("color", &TrackWater::color);
    r.record<TrackProp>("TrackProp")
        .field("kind", &TrackProp::kind)
        .field("position", &TrackProp::position)
        .field("scale", &TrackProp::scale)
        .field("yaw", &TrackProp::yaw);
    // Describes a whole group of props by count and seed; the single positions are worked out when
    // the scenery is built.
    r.record<TrackScatter>("TrackScatter")
        .field("kind", &TrackScatter::kind)
        .field("count", &TrackScatter::count)
        .field("seed", &TrackScatter::seed)
        .field("scaleMin", &TrackScatter::scaleMin)
        .field("scaleMax", &TrackScatter::scaleMax);
    // A component in its own right, not a record inside the track, so it can be added to an object
    // under this name.
    r.component<FallingPlank>("FallingPlank")
        .field("delay", &FallingPlank::delay)
        .field("depth", &FallingPlank::depth)
        .field("plank", &FallingPlank::plank);
    // Lists the settings only. The laid-out positions, the end and the built flag are left out
    // because they are results of the expansion and do not belong in a scene's data. The lists and
    // the water use the records registered above.
    r.component<LevelTrack>("LevelTrack")
        .field("pieces", &LevelTrack::pieces)
        .field("width", &LevelTrack::width)
        .field("thickness", &LevelTrack::thickness)
        .field("surface", &LevelTrack::surface)
        .field("friction", &LevelTrack::friction)
        .field("water", &LevelTrack::water)
        .field("banks", &LevelTrack::banks)
        .field("props", &LevelTrack::props)
        .field("scatter", &LevelTrack::scatter)
        .field("timeLimit", &LevelTrack::timeLimit)
        .field("clock", &LevelTrack::clock)
        .field("gameManager", &LevelTrack::gameManager);
}
