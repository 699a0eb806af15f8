/*
 * Joins relative names to a root folder and reads regular files whole as bytes. safePath() lets
 * isSafeName() judge a name before joining it, and read() asks exists() before it opens the
 * stream.
 */
#include "engine/scene/content_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mt {

std::optional<std::filesystem::path> ContentFiles::safePath(const std::filesystem::path& root, std::string_view name,
                                                            std::string* error) {
    if (!isSafeName(name)) {
        if (error) *error = "resource name leaves the resource folder: " + std::string(name);
        return std::nullopt;
    }
    return root / std::filesystem::path(name);
}

bool ContentFiles::isSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Whole segments are compared, so "a/../b" is refused at its second segment while "a..b"
    // passes. For "a/.." the first pass ends at 1, and the second takes positions 2 to 4 and finds
    // "..".
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string ContentFiles::path(std::string_view relative) const {
    std::string p = root_;
    if (!p.empty() && p.back() != '/') p += '/';
    p += relative;
    return p;
}

bool ContentFiles::read(std::string_view relative, std::string& out) const {
    if (!exists(relative)) return false;  // a folder opens as a stream too, and reads as nothing
    std::ifstream in(path(relative), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    // Assigned only once reading has succeeded, so a failed read leaves the caller's string as it
    // was.
    out = std::move(s).str();
    return true;
}

bool ContentFiles::exists(std::string_view relative) const {
    // With an error code a file system error gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(path(relative), ec);
}

}  // namespace mt
