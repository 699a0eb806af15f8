/*
 * Gathers keyed JSON values and writes them out as indented text, replacing what the file held.
 */
#include "app/run_report.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace mt {

RunReport& RunReport::set(std::string_view key, Json value) {
    json_[std::string(key)] = std::move(value);
    return *this;
}

std::string RunReport::dump() const {
    return json_.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool RunReport::write(const std::filesystem::path& file, std::string& error) const {
    // Cleared so that an earlier call's error code is not reported as this one's.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << dump();
    // Closing flushes the buffer, so a full disk still shows in the check below.
    if (out) out.close();
    if (!out) {
        error = errno ? std::strerror(errno) : "write failed";
        return false;
    }
    return true;
}

}  // namespace mt
