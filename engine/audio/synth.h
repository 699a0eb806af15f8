// The game's sounds, synthesised at start-up by our own code (the game ships no sound files).
//
// Every clip is mono float PCM in −1 … 1 and fully determined by a fixed seed, so two runs and
// two machines hear the same thing. Looping clips are periodic in their own length: the last
// sample leads into the first one without a click.
//
//   "IdleEngine", "LowEngine", "HighEngine"  engine layers; a single-cylinder four-stroke firing
//                                            about 30 times a second at pitch 1, so the engine mix
//                                            can play them up to about five times faster
//   "nitro"     boost whoosh with a turbine tone (loop)
//   "skid"      tyre screech (loop)
//   "dust"      gravel and dust under a rolling tyre (loop)
//   "crash"     thump and clatter (one shot)
//   "breathing" the rider's heavy breath, one breath every two seconds (loop)
//   "birds"     a few chirps (one shot)
//   "siren"     police wail (loop)
//   "music"     eight bars of background music (loop)
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace mt {

class AudioService;
struct AudioClip;

struct SynthClip {
    std::string name;
    int sampleRate = 22050;
    bool loop = false;
    std::vector<float> samples;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

// The names above, in that order.
std::span<const std::string_view> synthClipNames();

// One clip by name; nothing for a name that is not one of ours.
std::optional<SynthClip> synthesizeClip(std::string_view name);

// All of them, in the order of synthClipNames().
std::vector<SynthClip> synthesizeAllClips();

// The same, each clip on a thread of its own.
std::vector<SynthClip> synthesizeAllClipsInParallel();

// Every clip by name and length, without samples: all that a run without sound needs of them
// (they play as silence for as long as the real ones).
std::vector<AudioClip> silentSynthClips();

// The audio model's clip of a synthesised one (its samples move over).
AudioClip toAudioClip(SynthClip&& clip);

// Synthesises every clip (in parallel) and adds it to the audio service's clips under its name,
// where the scenes' clip references find it; or adds the ones already made. A service whose
// backend is not audible gets them as silentSynthClips() does: names and lengths only.
void registerSynthClips(AudioService& audio);
void registerSynthClips(AudioService& audio, std::vector<SynthClip>&& clips);
// Adds silentSynthClips() to the audio service instead.
void registerSilentSynthClips(AudioService& audio);

}  // namespace mt
