// What went wrong with a scene, prefab or data file: which file, which object, which field.
#pragma once

#include <string>

namespace mt {

struct LoadError {
    std::string file;        // below the content folder, "scenes/level1.json"
    std::string objectPath;  // "/Canvas/PausePanel"; empty when the file as a whole is at fault
    std::string field;       // "BikeControl.setting.maxSpeed"; empty when no field is concerned
    std::string message;

    // "scenes/level1.json: /Bike: BikeControl.speed: expected a number, got "fast""
    std::string text() const;
};

}  // namespace mt
