#include "engine/scene/load_error.h"

namespace mt {

std::string LoadError::text() const {
    std::string s = file.empty() ? std::string("(no file)") : file;
    if (!objectPath.empty()) s += ": " + objectPath;
    if (!field.empty()) s += ": " + field;
    s += ": " + message;
    return s;
}

}  // namespace mt
