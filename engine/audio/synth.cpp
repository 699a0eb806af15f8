#include "engine/audio/synth.h"

#include <array>
#include <future>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/synth_generators.h"
#include "engine/core/float_mode.h"

namespace mt {

namespace {

struct Generator {
    std::string_view name;
    SynthClip (*make)();
    // What it makes, known without making it: a run without sound needs only the lengths.
    int sampleRate;
    std::size_t sampleCount;
};

constexpr std::array<Generator, 11> kGenerators = {{
    {"IdleEngine", synth::idleEngine, 22050, 26460},
    {"LowEngine", synth::lowEngine, 22050, 29400},
    {"HighEngine", synth::highEngine, 22050, 29400},
    {"nitro", synth::nitro, 22050, 44100},
    {"skid", synth::skid, 22050, 33075},
    {"dust", synth::dust, 22050, 44100},
    {"crash", synth::crash, 22050, 35280},
    {"breathing", synth::breathing, 22050, 88200},
    {"birds", synth::birds, 22050, 66150},
    {"siren", synth::siren, 22050, 52920},
    {"music", synth::music, 44100, 705600},
}};

constexpr auto kNames = [] {
    std::array<std::string_view, kGenerators.size()> names{};
    for (std::size_t i = 0; i < kGenerators.size(); ++i) names[i] = kGenerators[i].name;
    return names;
}();

}  // namespace

std::span<const std::string_view> synthClipNames() { return kNames; }

std::optional<SynthClip> synthesizeClip(std::string_view name) {
    for (const auto& g : kGenerators)
        if (g.name == name) return g.make();
    return std::nullopt;
}

std::vector<SynthClip> synthesizeAllClips() {
    std::vector<SynthClip> clips;
    clips.reserve(kGenerators.size());
    for (const auto& g : kGenerators) clips.push_back(g.make());
    return clips;
}

std::vector<SynthClip> synthesizeAllClipsInParallel() {
    // The music is half of the work: it starts first, the short clips share the other threads.
    std::vector<std::future<SynthClip>> jobs;
    jobs.reserve(kGenerators.size());
    for (const auto& g : kGenerators)
        jobs.push_back(std::async(std::launch::async, [make = g.make] {
            flushDenormals();  // as every thread of the game does: decaying tails reach zero
            return make();
        }));
    std::vector<SynthClip> clips;
    clips.reserve(kGenerators.size());
    for (auto& j : jobs) clips.push_back(j.get());
    return clips;
}

std::vector<AudioClip> silentSynthClips() {
    std::vector<AudioClip> clips;
    clips.reserve(kGenerators.size());
    for (const auto& g : kGenerators) {
        AudioClip a;
        a.name = std::string(g.name);
        a.frequency = g.sampleRate;
        a.channels = 1;
        a.lengthSeconds = static_cast<float>(g.sampleCount) / static_cast<float>(g.sampleRate);
        clips.push_back(std::move(a));
    }
    return clips;
}

AudioClip toAudioClip(SynthClip&& clip) {
    AudioClip a;
    a.name = std::move(clip.name);
    a.frequency = clip.sampleRate;
    a.channels = 1;
    a.samples = std::move(clip.samples);
    return a;
}

void registerSynthClips(AudioService& audio) { registerSynthClips(audio, synthesizeAllClipsInParallel()); }

void registerSynthClips(AudioService& audio, std::vector<SynthClip>&& clips) {
    // Where nothing is heard (no sound device) a clip is its name and length: the samples (4.6 MB
    // of them) would only be kept, never played.
    const bool keepSamples = audio.backend().audible();
    for (auto& c : clips) {
        AudioClip a = toAudioClip(std::move(c));
        if (!keepSamples) {
            a.lengthSeconds = a.length();
            std::vector<float>().swap(a.samples);
        }
        audio.addClip(std::make_shared<AudioClip>(std::move(a)));
    }
}

void registerSilentSynthClips(AudioService& audio) {
    for (auto& c : silentSynthClips()) audio.addClip(std::make_shared<AudioClip>(std::move(c)));
}

}  // namespace mt
