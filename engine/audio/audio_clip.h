// A sound: named, with its samples when they are known (the game synthesises its own).
#pragma once

#include <string>
#include <vector>

namespace mt {

struct AudioClip {
    static constexpr const char* kResourceType = "AudioClip";

    std::string name;
    int frequency = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, −1 … 1; may be empty
    float lengthSeconds = 0;     // the length of a clip without samples; 0 = unknown

    // Seconds; 0 when unknown (such a clip plays until stopped).
    float length() const;
};

}  // namespace mt
