#include "engine/platform/prefs_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <cerrno>

#include "engine/core/world.h"

namespace mt {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)";

// The facade's last answer. Looking a service up by type hashes the type's name, which would be
// most of the cost of a read; a store forgets itself here when it goes, so the pair never dangles.
World* gCachedWorld = nullptr;
PrefsStore* gCachedStore = nullptr;
void forgetCachedStore() {
    gCachedWorld = nullptr;
    gCachedStore = nullptr;
}

// At start-up another program's lock is waited for this long before the run goes on without the
// file. Once the game runs a commit never waits: a frame must not stall on someone else's lock.
constexpr int kOpenBusyTimeoutMs = 250;

// Each value is tagged with its type in the file, so that a float never reads back as an int.
constexpr std::string_view kKinds[] = {"int", "float", "string"};

struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s); }
};

// Floats compare by bits, so that NaN equals itself and -0 differs from 0.
bool sameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

// The integrity check reports over several lines; the log gets its first finding on one line.
std::string integrityError(std::string_view report) {
    constexpr std::string_view header = "*** in database main ***";
    if (report.substr(0, header.size()) == header) report.remove_prefix(header.size());
    while (!report.empty() && (report.front() == '\n' || report.front() == ' ')) report.remove_prefix(1);
    report = report.substr(0, std::min(report.find('\n'), std::size_t{120}));
    std::string out = "damaged database";
    if (!report.empty()) out.append(": ").append(report);
    return out;
}

std::string quoted(const std::filesystem::path& p) {
    std::string out = p.string();
    out.insert(out.begin(), '"');
    out.push_back('"');
    return out;
}

void bindText(sqlite3_stmt* s, int i, std::string_view text) {
    sqlite3_bind_text64(s, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

// The connection is declared first so that the statements are finalised before it closes.
struct PrefsStore::Db {
    Connection conn;
    Statement upsert, remove, clear;

    std::string error() const { return sqlite3_errmsg(conn.db); }
    bool busy() const {
        int rc = sqlite3_errcode(conn.db);
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    }
    bool exec(const char* sql) const {
        return sqlite3_exec(conn.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool prepare(Statement& st, const char* sql) const {
        return sqlite3_prepare_v3(conn.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) ==
               SQLITE_OK;
    }
    // Steps a statement whose parameters are bound, then readies it for the next use.
    bool run(const Statement& st) const {
        int rc = sqlite3_step(st.s);
        sqlite3_reset(st.s);
        sqlite3_clear_bindings(st.s);
        return rc == SQLITE_DONE;
    }
};

PrefsStore::PrefsStore(World& world, std::filesystem::path file)
    : world_(world), file_(std::move(file)) {
    forgetCachedStore();
    if (!file_.empty()) open();
}

PrefsStore::~PrefsStore() {
    forgetCachedStore();
    flush();
}

void PrefsStore::log(const std::string& line) const { world_.log().write(line); }

PrefsStore::LoadResult PrefsStore::load(std::string& error, bool create) {
    db_.reset();
    values_.clear();
    auto db = std::make_unique<Db>();
    // What a failure says about the file: only proof of damage lets it be moved aside.
    auto fail = [&] {
        if (!db->conn.db) {
            error = "out of memory";
            return LoadResult::Unavailable;
        }
        error = db->error();
        switch (sqlite3_errcode(db->conn.db)) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED: return LoadResult::Busy;
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
            case SQLITE_ERROR:  // a "prefs" table of another shape: not our schema
            case SQLITE_SCHEMA: return LoadResult::Damaged;
            default: return LoadResult::Unavailable;
        }
    };
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file_.c_str(), &db->conn.db, flags, nullptr) != SQLITE_OK) {
        LoadResult r = fail();
        // Failing to open at all is never proof of damage.
        return r == LoadResult::Busy ? r : LoadResult::Unavailable;
    }
    sqlite3_busy_timeout(db->conn.db, kOpenBusyTimeoutMs);
    // A file opened read-only by SQLite (we lack write permission) cannot keep what the player does.
    if (sqlite3_db_readonly(db->conn.db, "main") == 1) {
        error = "read-only";
        return LoadResult::Unavailable;
    }

    // A damaged page can hide from the query below, and an index out of step with its table passes a
    // quick check while it hands back stale rows: the full check reads every page and every index.
    {
        Statement check;
        if (!db->prepare(check, "PRAGMA integrity_check")) return fail();
        int rc = sqlite3_step(check.s);
        if (rc != SQLITE_ROW) return fail();
        auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            error = integrityError(verdict ? verdict : "");
            return LoadResult::Damaged;
        }
    }
    // A file whose header names a newer write format (its byte 18 above 2) is one SQLite reads
    // but never writes: it would take every commit and keep none. Like a file we may not write,
    // the run keeps its preferences in memory and leaves the file as it is.
    if (!create) {
        unsigned char header[19] = {};
        if (std::FILE* f = std::fopen(file_.c_str(), "rb")) {
            const std::size_t n = std::fread(header, 1, sizeof header, f);
            std::fclose(f);
            if (n == sizeof header && header[18] > 2) {
                error = "read-only";
                return LoadResult::Unavailable;
            }
        }
    }
    // A new file's empty table is written without waiting for the disk: a crash before the first
    // commit loses no preference (a torn new file fails the check above and starts empty again),
    // and that commit syncs the whole file with its values. Kept files are never written here.
    if (create && !db->exec("PRAGMA synchronous = OFF")) return fail();
    if (!db->exec(kSchema)) return fail();
    if (create && !db->exec("PRAGMA synchronous = FULL")) return fail();
    // A "prefs" table must have our three columns and no other: one more that must be filled
    // would refuse every write while the statements below still prepare.
    {
        Statement columns;
        if (!db->prepare(columns, "SELECT name FROM pragma_table_info('prefs')")) return fail();
        std::vector<std::string> names;
        int rc;
        while ((rc = sqlite3_step(columns.s)) == SQLITE_ROW) {
            auto* n = reinterpret_cast<const char*>(sqlite3_column_text(columns.s, 0));
            names.emplace_back(n ? n : "");
        }
        if (rc != SQLITE_DONE) return fail();
        if (names != std::vector<std::string>{"key", "kind", "value"}) {
            error = "a \"prefs\" table of another shape";
            return LoadResult::Damaged;
        }
    }
    if (!db->prepare(db->upsert, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)") ||
        !db->prepare(db->remove, "DELETE FROM prefs WHERE key = ?1") ||
        !db->prepare(db->clear, "DELETE FROM prefs"))
        return fail();

    Statement all;
    if (!db->prepare(all, "SELECT key, kind, value FROM prefs")) return fail();
    int rc;
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 0));
        const std::string_view key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(all.s, 0)));
        auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 1));
        std::string_view kind = kindText ? kindText : "";
        if (kind == kKinds[0]) {
            values_[std::pmr::string(key, &entries_)] = static_cast<int>(sqlite3_column_int64(all.s, 2));
        } else if (kind == kKinds[1]) {
            // The file keeps NaN as NULL.
            float f = sqlite3_column_type(all.s, 2) == SQLITE_NULL
                          ? std::numeric_limits<float>::quiet_NaN()
                          : static_cast<float>(sqlite3_column_double(all.s, 2));
            values_[std::pmr::string(key, &entries_)] = f;
        } else if (kind == kKinds[2]) {
            auto* v = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 2));
            values_[std::pmr::string(key, &entries_)] =
                std::string(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(all.s, 2)));
        }
        // Rows of a kind this build does not know are left in the file untouched.
    }
    if (rc != SQLITE_DONE) {
        values_.clear();
        return fail();
    }
    sqlite3_busy_timeout(db->conn.db, 0);
    db_ = std::move(db);
    return LoadResult::Ok;
}

void PrefsStore::open() {
    auto giveUp = [&](const std::string& why) {
        log("Preferences file " + quoted(file_) + " " + why + "; preferences will not be kept this run");
        db_.reset();
        values_.clear();
        file_.clear();
    };
    std::error_code ec;
    const auto status = std::filesystem::status(file_, ec);
    const bool existed = std::filesystem::exists(status);
    // Only a regular file can be ours: a directory or a device named by mistake is never touched.
    if (existed && !std::filesystem::is_regular_file(status)) return giveUp("is not a regular file");
    if (existed && ::access(file_.c_str(), R_OK | W_OK) != 0)
        return giveUp("cannot be opened (" + std::generic_category().message(errno) + ")");

    std::string error;
    const LoadResult r = load(error, !existed);
    if (r == LoadResult::Ok) return;
    if (!existed) return giveUp("could not be created (" + error + ")");
    // Someone else's lock says nothing about the file's health: leave it where it is.
    if (r == LoadResult::Busy) return giveUp("is in use by another program (" + error + ")");
    if (r == LoadResult::Unavailable) return giveUp("cannot be opened (" + error + ")");

    // Kept rather than deleted: what the player had may still be recoverable by hand.
    std::filesystem::path aside;
    for (int n = 0;; ++n) {
        aside = file_;
        aside += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        if (!std::filesystem::exists(aside, ec) || n == 99) break;
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) return giveUp("could not be read (" + error + ") nor moved aside (" + ec.message() + ")");
    // A journal next to the old file belongs to it and must not be replayed into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path from = file_, to = aside;
        from += suffix;
        to += suffix;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
    }
    std::string again;
    if (load(again, true) != LoadResult::Ok)
        return giveUp("could not be read (" + error + ") nor recreated (" + again + ")");
    log("Preferences file " + quoted(file_) + " could not be read (" + error + "); moved it to " +
        quoted(aside) + " and started with empty preferences");
}

int PrefsStore::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float PrefsStore::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string PrefsStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::store(std::string_view key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::move(value)))
                 .first;
    } else {
        // Rewriting the same value every frame must not cost a transaction every frame.
        if (sameValue(it->second, value)) return;
        it->second = std::move(value);
    }
    if (db_ && dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PrefsStore::setInt(std::string_view key, int value) { store(key, value); }
void PrefsStore::setFloat(std::string_view key, float value) { store(key, value); }
void PrefsStore::setString(std::string_view key, std::string_view value) {
    store(key, std::string(value));
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    if (db_ && dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PrefsStore::deleteAll() {
    values_.clear();
    dirty_.clear();
    if (db_) clearPending_ = true;
}

bool PrefsStore::flush() {
    if (!db_ || (dirty_.empty() && !clearPending_)) return true;
    Db& db = *db_;
    bool ok = db.exec("BEGIN IMMEDIATE");
    if (ok && clearPending_) ok = db.run(db.clear);
    for (auto i = dirty_.begin(); ok && i != dirty_.end(); ++i) {
        const std::string_view key = *i;
        auto it = values_.find(key);
        if (it == values_.end()) {
            bindText(db.remove.s, 1, key);
            ok = db.run(db.remove);
            continue;
        }
        sqlite3_stmt* s = db.upsert.s;
        bindText(s, 1, key);
        bindText(s, 2, kKinds[it->second.index()]);
        if (auto* v = std::get_if<int>(&it->second))
            sqlite3_bind_int64(s, 3, *v);
        else if (auto* f = std::get_if<float>(&it->second))
            sqlite3_bind_double(s, 3, *f);
        else
            bindText(s, 3, std::get<std::string>(it->second));
        ok = db.run(db.upsert);
    }
    if (ok) ok = db.exec("COMMIT");
    if (!ok) {
        std::string error = db.error();
        db.exec("ROLLBACK");
        // Once per failing spell, not once per frame.
        if (!commitFailing_)
            log("Preferences could not be saved to " + quoted(file_) + " (" + error +
                "); will retry");
        commitFailing_ = true;
        return false;
    }
    if (commitFailing_) log("Preferences saved to " + quoted(file_) + " again");
    commitFailing_ = false;
    dirty_.clear();
    clearPending_ = false;
    return true;
}

std::vector<std::pair<std::string_view, const PrefValue*>> PrefsStore::entries() const {
    std::vector<std::pair<std::string_view, const PrefValue*>> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_) out.emplace_back(k, &v);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// ---------------------------------------------------------------- facade

PrefsStore* Prefs::store() {
    World* w = World::current();
    if (w == gCachedWorld && w) return gCachedStore;
    PrefsStore* s = w ? w->service<PrefsStore>() : nullptr;
    if (s) {
        gCachedWorld = w;
        gCachedStore = s;
    }
    return s;
}

int Prefs::getInt(std::string_view key, int fallback) {
    PrefsStore* s = store();
    return s ? s->getInt(key, fallback) : fallback;
}
float Prefs::getFloat(std::string_view key, float fallback) {
    PrefsStore* s = store();
    return s ? s->getFloat(key, fallback) : fallback;
}
std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    PrefsStore* s = store();
    return s ? s->getString(key, fallback) : std::string(fallback);
}
bool Prefs::hasKey(std::string_view key) {
    PrefsStore* s = store();
    return s && s->hasKey(key);
}
void Prefs::setInt(std::string_view key, int value) {
    if (PrefsStore* s = store()) s->setInt(key, value);
}
void Prefs::setFloat(std::string_view key, float value) {
    if (PrefsStore* s = store()) s->setFloat(key, value);
}
void Prefs::setString(std::string_view key, std::string_view value) {
    if (PrefsStore* s = store()) s->setString(key, value);
}
void Prefs::deleteKey(std::string_view key) {
    if (PrefsStore* s = store()) s->deleteKey(key);
}
void Prefs::deleteAll() {
    if (PrefsStore* s = store()) s->deleteAll();
}
void Prefs::save() {
    if (PrefsStore* s = store()) s->flush();
}

}  // namespace mt
