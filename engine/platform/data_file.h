// Small files of the player's own (a level's best ride, say) written so that a crash or a full
// disk never leaves a torn file behind, and read within a bound so that a file grown huge by
// accident or on purpose cannot make the game read it all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace mt {

// Writes `bytes` to a temporary file beside `file`, flushes it to the disk and renames it over
// `file`, so that `file` holds either its old content or all of the new one. Creates the folder
// when it is missing. False with the reason in `error` (the old file then stays as it was).
bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

// A file written as writeFileAtomically does, with its names made ahead: a write that succeeds
// reaches no heap, so that a game can keep a file in the middle of a frame.
class AtomicFile {
public:
    AtomicFile() = default;
    explicit AtomicFile(const std::filesystem::path& file);

    bool empty() const { return file_.empty(); }
    const std::filesystem::path& path() const { return file_; }
    // As writeFileAtomically.
    bool write(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

private:
    std::filesystem::path file_;
    std::string temp_;    // beside it, named after the process
    std::string folder_;  // the folder it is in; empty: the working folder
};

enum class ReadStatus {
    ok,
    missing,   // no such file
    tooLarge,  // larger than the bound: nothing was read
    failed,    // not a regular file, or it could not be read
};

// The whole of `file`, when it holds at most `maxBytes`.
ReadStatus readFileBounded(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& out);

}  // namespace mt
