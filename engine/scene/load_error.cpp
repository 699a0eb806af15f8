#include "engine/scene/load_error.h"

#include "engine/core/log.h"

namespace mt {

std::string LoadError::text() const {
    std::string s = file.empty() ? std::string("(no file)") : file;
    if (!objectPath.empty()) s += ": " + objectPath;
    if (!field.empty()) s += ": " + field;
    s += ": " + message;
    // Names from the file (objects, keys) are the file's, whatever they hold: one line.
    return logSafe(s);
}

}  // namespace mt
