// Reading files below the content folder by relative name; names never leave the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mt {

class ContentFiles {
public:
    ContentFiles() = default;
    explicit ContentFiles(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }

    // A name that stays inside its folder: not empty, not absolute, no ".." segment, no backslash
    // and no NUL. Content names come from data files and the game; a bad one must not reach the disk.
    static bool isSafeName(std::string_view name);
    // `root / name` for a safe name; otherwise nothing, with the reason in `error` (if given).
    static std::optional<std::filesystem::path> safePath(const std::filesystem::path& root, std::string_view name,
                                                         std::string* error);

    // Reads `relative` (below the root) whole; false when it is missing or unreadable.
    bool read(std::string_view relative, std::string& out) const;
    bool exists(std::string_view relative) const;

private:
    std::string path(std::string_view relative) const;
    std::string root_;
};

}  // namespace mt
