// The player's preferences: integers, floats and strings under string keys, kept in an SQLite file.
//
// Reads come from memory and cost no SQL and no allocation: several components read "ControlMode"
// every frame. Writes are committed together at the end of the frame they were made in (or at once
// by flush()), so killing the process loses nothing written before the last completed frame.
// A key read with another type than it was written with reads as absent.
//
// A missing file starts empty. A regular file that opens and proves damaged (not a database, a
// failed integrity check, another schema) is moved aside with one log line and the game starts
// with empty preferences instead of failing. Anything else that cannot serve (a file we may not
// open, a directory, a device, a file another program holds locked) is left exactly where and as
// it is: the run keeps its preferences in memory and says so in one line.
//
// A frame never waits for the file: a commit that finds it locked gives up at once and is retried
// at the next end of frame, with one log line per spell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/service.h"

namespace mt {

using PrefValue = std::variant<int, float, std::string>;

class PrefsStore : public Service {
public:
    // An empty path keeps the preferences in memory only. `world` receives the store's log lines.
    PrefsStore(World& world, std::filesystem::path file);
    ~PrefsStore() override;  // commits what is still pending
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Commits the pending writes now. False when the database refused them; they stay pending
    // and the next end of frame tries again.
    bool flush();

    // The file behind the store; empty when the preferences live in memory only.
    const std::filesystem::path& file() const { return file_; }
    bool persistent() const { return db_ != nullptr; }
    // Keys written or deleted since the last commit.
    std::size_t pendingWrites() const { return dirty_.size() + (clearPending_ ? 1 : 0); }
    // Every stored key with its value, sorted by key.
    std::vector<std::pair<std::string_view, const PrefValue*>> entries() const;

    void endOfFrame(World&) override { flush(); }

private:
    // FNV-1a: keys are short names, for which it beats the general-purpose string hash.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            std::uint64_t h = 14695981039346656037ull;
            for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
            return static_cast<std::size_t>(h);
        }
    };
    struct Db;

    enum class LoadResult { Ok, Damaged, Busy, Unavailable };
    void open();
    LoadResult load(std::string& error, bool create);
    void store(std::string_view key, PrefValue value);
    void log(const std::string& line) const;

    World& world_;
    std::filesystem::path file_;
    std::unique_ptr<Db> db_;
    // The entries' room, made with the store: a key stored for the first time in a frame (a
    // setting changed, a best time made) and its mark for the next commit take their memory from
    // here rather than from the heap. Freed entries go back to the pool for the next ones; only a
    // store grown past the room reaches the heap again.
    static constexpr std::size_t kEntryRoom = 64 * 1024;
    std::unique_ptr<std::byte[]> entryBytes_{new std::byte[kEntryRoom]};
    std::pmr::monotonic_buffer_resource entryRoom_{entryBytes_.get(), kEntryRoom};
    std::pmr::unsynchronized_pool_resource entries_{&entryRoom_};
    std::pmr::unordered_map<std::pmr::string, PrefValue, KeyHash, std::equal_to<>> values_{&entries_};
    std::pmr::unordered_set<std::pmr::string, KeyHash, std::equal_to<>> dirty_{&entries_};
    bool clearPending_ = false;
    bool commitFailing_ = false;
};

// Static facade over the current world's store. Without a world or a store reads give the
// fallback and writes are dropped.
struct Prefs {
    static int getInt(std::string_view key, int fallback = 0);
    static float getFloat(std::string_view key, float fallback = 0);
    static std::string getString(std::string_view key, std::string_view fallback = {});
    static bool hasKey(std::string_view key);
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Writes everything to disk now.
    static void save();
    static PrefsStore* store();
};

}  // namespace mt
