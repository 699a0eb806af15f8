#include "engine/audio/synth.h"

#include <array>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/synth_generators.h"

namespace mt {

namespace {

struct Generator {
    std::string_view name;
    SynthClip (*make)();
};

constexpr std::array<Generator, 11> kGenerators = {{
    {"IdleEngine", synth::idleEngine},
    {"LowEngine", synth::lowEngine},
    {"HighEngine", synth::highEngine},
    {"nitro", synth::nitro},
    {"skid", synth::skid},
    {"dust", synth::dust},
    {"crash", synth::crash},
    {"breathing", synth::breathing},
    {"birds", synth::birds},
    {"siren", synth::siren},
    {"music", synth::music},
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

AudioClip toAudioClip(SynthClip&& clip) {
    AudioClip a;
    a.name = std::move(clip.name);
    a.frequency = clip.sampleRate;
    a.channels = 1;
    a.samples = std::move(clip.samples);
    return a;
}

void registerSynthClips(AudioService& audio) {
    for (auto& c : synthesizeAllClips()) audio.addClip(std::make_shared<AudioClip>(toAudioClip(std::move(c))));
}

}  // namespace mt
