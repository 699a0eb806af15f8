/*
 * Runs the preference store against real SQLite files and checks what it holds in memory, what
 * reaches the disk and when, and what becomes of files it cannot use. The usual path is to build a
 * Game, set values, end a frame and then open another Game on the same path; the second sees only
 * what was committed, so it stands in for a restart. Damaged files are made as raw bytes, while
 * foreign locks and the counting of syncs go through the sqlite3 library itself. The Prefs tests
 * go through the current world instead, so there the order of setCurrent and world lifetimes
 * matters.
 */
#include "engine/platform/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "engine/core/world.h"
#include "tests/platform/temp_dir.h"

using namespace mt;

namespace {

// Binary mode keeps the bytes exact, so the result can be compared with what writeFile was given.
// A file that is missing or may not be read gives an empty string, not an error.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncation drops the old content, so a short text leaves no tail of a longer database behind it.
// The stream closes on return, before a store opens the path.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A world with a preference store on one file, opened and closed as a running game would.
struct Game {
    // The world owns the store and prefs only points to it, so destroying the Game also ends the
    // store.
    World world;
    PrefsStore* prefs;
    explicit Game(const std::filesystem::path& file) {
        // Set before the store is added, because opening the file can already log a line.
        world.log().setEcho(false);
        prefs = &world.addService<PrefsStore>(world, file);
    }
    // A frame is also what commits pending writes, so tests call this before they look at the file
    // from outside.
    void frame() { world.frame(1.0f / 60); }
};

class PrefsStoreTest : public ::testing::Test {
protected:
    // Must stay above file, whose initializer uses it: members are initialized in the order they
    // are declared.
    test::TempDir dir;
    std::filesystem::path file = dir / "prefs.db";

    // A store on a file it may not write says so in one line and keeps what is set for the run.
    static void expectKeptInMemoryOnly(Game& g) {
        // Expects a Game whose log holds nothing but the opening line. The ASSERT guards the
        // lines()[0] read below; when it fails it leaves this helper only, and the calling test
        // goes on.
        ASSERT_EQ(g.world.log().lines().size(), 1u);
        EXPECT_NE(g.world.log().lines()[0].find("cannot be opened"), std::string::npos) << g.world.log().lines()[0];
        EXPECT_FALSE(g.prefs->persistent());
        g.prefs->setInt("y", 2);
        g.frame();
        EXPECT_EQ(g.prefs->getInt("y"), 2);
    }
};

}  // namespace

TEST_F(PrefsStoreTest, TypedReadsTreatAnotherTypeAsAbsent) {
    Game g(file);
    PrefsStore& p = *g.prefs;
    p.setInt("ControlMode", 3);
    p.setFloat("volume", 0.25f);
    p.setString("MusicStatus", "OFF");

    EXPECT_EQ(p.getInt("ControlMode"), 3);
    EXPECT_EQ(p.getFloat("volume"), 0.25f);
    EXPECT_EQ(p.getString("MusicStatus"), "OFF");

    // A read as another type gives the caller's fallback and never converts: ControlMode holds the
    // int 3, yet getFloat answers 9.5, not 3.0. Where no fallback is passed, as for level1 and
    // SoundStatus, the answer is 0 or an empty string.
    EXPECT_EQ(p.getFloat("ControlMode", 9.5f), 9.5f);
    EXPECT_EQ(p.getString("ControlMode", "none"), "none");
    EXPECT_EQ(p.getInt("volume", 7), 7);
    EXPECT_EQ(p.getInt("MusicStatus", -1), -1);
    EXPECT_EQ(p.getInt("level1"), 0);
    EXPECT_EQ(p.getString("SoundStatus"), "");
    EXPECT_TRUE(p.hasKey("volume"));
    EXPECT_FALSE(p.hasKey("level1"));

    // Writing another type replaces the value and its type.
    p.setString("ControlMode", "tilt");
    EXPECT_EQ(p.getInt("ControlMode", -1), -1);
    EXPECT_EQ(p.getString("ControlMode"), "tilt");
}

TEST_F(PrefsStoreTest, ValuesSurviveReopenWithTheirTypes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        Game g(file);
        PrefsStore& p = *g.prefs;
        p.setInt("ControlMode", 2);
        p.setInt("negative", std::numeric_limits<int>::min());
        p.setFloat("third", 1.0f / 3);
        p.setFloat("whole", 2.0f);  // must not come back as an int
        p.setFloat("nan", nan);
        p.setFloat("minusZero", -0.0f);
        p.setFloat("inf", std::numeric_limits<float>::infinity());
        p.setString("VibrationStatus", "ON");
        p.setString("健康提示", "抵制不良游戏");
        // The length is passed because a string built from the bare literal would stop at the zero
        // byte and hold just "a".
        p.setString("nul", std::string("a\0b", 3));
        p.setString("", "empty key");
        p.setInt("gone", 1);
        // Commits "gone" before it is deleted, so the delete has to remove a row from the file and
        // not merely cancel a pending write.
        g.frame();
        p.deleteKey("gone");
        g.frame();
    }
    Game g(file);
    PrefsStore& p = *g.prefs;
    EXPECT_TRUE(g.world.log().lines().empty());
    EXPECT_EQ(p.getInt("ControlMode"), 2);
    EXPECT_EQ(p.getInt("negative"), std::numeric_limits<int>::min());
    EXPECT_EQ(p.getFloat("third"), 1.0f / 3);
    EXPECT_EQ(p.getFloat("whole"), 2.0f);
    EXPECT_EQ(p.getInt("whole", -1), -1);
    EXPECT_TRUE(std::isnan(p.getFloat("nan")));
    // Minus zero compares equal to zero, so only the sign bit shows that it survived. The fallback
    // of 1 is positive, so a lost key fails here too.
    EXPECT_TRUE(std::signbit(p.getFloat("minusZero", 1)));
    EXPECT_EQ(p.getFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(p.getString("VibrationStatus"), "ON");
    EXPECT_EQ(p.getString("健康提示"), "抵制不良游戏");
    EXPECT_EQ(p.getString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(p.getString(""), "empty key");
    EXPECT_FALSE(p.hasKey("gone"));
    // Twelve keys were set and "gone" was deleted, which leaves eleven; the empty key counts as a
    // key like the others.
    EXPECT_EQ(p.entries().size(), 11u);
}

TEST_F(PrefsStoreTest, WritesReachTheFileAtTheEndOfTheFrameOrOnFlush) {
    Game g(file);
    g.prefs->setInt("level2", 1);
    // The second store reads the file on its own, while g still holds its write in memory, so the
    // key must be absent here and present after the frame.
    EXPECT_FALSE(Game(file).prefs->hasKey("level2"));
    g.frame();
    EXPECT_EQ(Game(file).prefs->getInt("level2"), 1);

    g.prefs->setInt("ControlMode", 3);
    g.prefs->flush();
    EXPECT_EQ(Game(file).prefs->getInt("ControlMode"), 3);
    EXPECT_EQ(g.prefs->pendingWrites(), 0u);

    // The same value again is nothing to commit.
    g.prefs->setInt("ControlMode", 3);
    EXPECT_EQ(g.prefs->pendingWrites(), 0u);
}

TEST_F(PrefsStoreTest, WritesOfCompletedFramesSurviveAKilledProcess) {
    // The pipe lets the child tell the parent when its writes are done, so the kill needs no guess
    // at timing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        Game g(file);
        g.prefs->setInt("ControlMode", 3);
        g.prefs->setString("SoundStatus", "OFF");
        g.frame();
        g.prefs->setInt("level4", 1);
        g.prefs->flush();
        char c = 'k';
        // Sent only after frame() and flush() have returned, so the kill cannot land in the middle
        // of a commit. _exit leaves without running destructors or the rest of the test program in
        // the child.
        if (write(ready[1], &c, 1) != 1) _exit(1);
        // Keeps the store open until the signal comes. Leaving this block would destroy the Game,
        // and its closing commit would hide a write that had not reached the file.
        for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 instead of waiting forever.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Confirms that the child was ended by the signal and did not exit by itself.
    ASSERT_TRUE(WIFSIGNALED(status));

    Game g(file);
    EXPECT_TRUE(g.world.log().lines().empty());
    EXPECT_EQ(g.prefs->getInt("ControlMode"), 3);
    EXPECT_EQ(g.prefs->getString("SoundStatus"), "OFF");
    EXPECT_EQ(g.prefs->getInt("level4"), 1);
}

TEST_F(PrefsStoreTest, DeleteAllEmptiesTheFileToo) {
    {
        Game g(file);
        g.prefs->setInt("level1", 1);
        g.prefs->setString("MusicStatus", "ON");
        g.frame();
        // Both keys are already in the file from the frame before, so clearing memory alone would
        // let them return on reopening. The clear and the later level3 must also be applied in
        // that order, or level3 would be lost with the rest.
        g.prefs->deleteAll();
        EXPECT_FALSE(g.prefs->hasKey("level1"));
        g.prefs->setInt("level3", 1);  // written after the clear, in the same frame
        g.frame();
    }
    Game g(file);
    EXPECT_FALSE(g.prefs->hasKey("level1"));
    EXPECT_FALSE(g.prefs->hasKey("MusicStatus"));
    EXPECT_EQ(g.prefs->getInt("level3"), 1);
}

TEST_F(PrefsStoreTest, PendingWritesAreCommittedWhenTheWorldEnds) {
    {
        Game g(file);
        // No frame or flush follows, so only the end of the Game can commit this.
        g.prefs->setString("MusicStatus", "OFF");
    }
    EXPECT_EQ(Game(file).prefs->getString("MusicStatus"), "OFF");
}

TEST_F(PrefsStoreTest, MissingFileStartsEmptyAndMissingFolderKeepsMemoryOnly) {
    Game fresh(file);
    EXPECT_TRUE(fresh.prefs->entries().empty());
    EXPECT_TRUE(fresh.prefs->persistent());
    EXPECT_TRUE(fresh.world.log().lines().empty());

    // A missing file is normal and gives no log line; a missing folder is not created, costs one
    // line and leaves the store working from memory.
    Game nowhere(dir / "no/such/folder/prefs.db");
    EXPECT_FALSE(nowhere.prefs->persistent());
    ASSERT_EQ(nowhere.world.log().lines().size(), 1u);
    EXPECT_NE(nowhere.world.log().lines()[0].find("could not be created"), std::string::npos);
    nowhere.prefs->setInt("level1", 1);
    nowhere.frame();
    EXPECT_EQ(nowhere.prefs->getInt("level1"), 1);
}

namespace {

// A real preference file, damaged in various ways.
std::string validFile(const std::filesystem::path& scratch) {
    {
        Game g(scratch);
        // The values alone come to 300 * 50 = 15000 bytes, so the file reaches well past byte
        // 4096, where the scrambling below begins.
        for (int i = 0; i < 300; ++i) g.prefs->setString("key" + std::to_string(i), std::string(50, 'x'));
        g.frame();
    }
    // Read only once the inner scope has closed the store, so the bytes are those of a file nobody
    // is writing.
    return readFile(scratch);
}

// The bytes of a database made by one statement.
std::string databaseWith(const char* sql) {
    // The process id keeps test processes that run side by side off each other's scratch file.
    const auto scratch = std::filesystem::temp_directory_path() / ("prefs-schema-" + std::to_string(getpid()) + ".db");
    sqlite3* db = nullptr;
    sqlite3_open(scratch.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readFile(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

// One way to spoil a file: make takes the bytes of a valid one and returns the damaged bytes,
// though some entries ignore their input and bring their own. Being a plain function pointer, make
// accepts only lambdas that capture nothing.
struct Damage {
    const char* name;
    std::string (*make)(const std::string& valid);
};

// Each entry must be a file the store gives up on and moves aside; files it has to leave in place
// have tests of their own below. The bad header replaces the first 15 bytes, where SQLite writes
// "SQLite format 3", and keeps the rest.
const Damage kDamage[] = {
    {"not a database", [](const std::string&) { return std::string("this is a text file\n"); }},
    {"truncated", [](const std::string& v) { return v.substr(0, v.size() / 2 + 100); }},
    {"scrambled pages",
     [](const std::string& v) {
         std::string s = v;
         // Starts at 4096 so that the file header stays intact and the damage lies deeper. Each
         // value is i * 31 cut to its low eight bits: byte 4096 becomes 0, byte 4103 becomes 217.
         for (std::size_t i = 4096; i < s.size(); i += 7) s[i] = static_cast<char>(i * 31);
         return s;
     }},
    {"bad header", [](const std::string& v) { return "SQLite format 9" + v.substr(15); }},
    // Found by fuzzing: a quick check passes it, yet a key written and committed read back stale.
    {"an index out of step with its table",
     [](const std::string&) { return readFile(std::string(MT_SOURCE_DIR) + "/tests/fuzz/regressions/prefs_open/index_out_of_step.db"); }},
    {"another schema", [](const std::string&) { return databaseWith("CREATE TABLE prefs (a, b)"); }},
    // Found by fuzzing: every statement prepares, yet no write can fill the extra column.
    {"a table with a column more that must be filled",
     [](const std::string&) {
         return databaseWith("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, extra NOT NULL, value)");
     }},
};

}  // namespace

TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideWithOneLogLine) {
    const std::string valid = validFile(dir / "valid.db");
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(d.name);
        // Both files go before each kind of damage. A leftover .corrupt file would push the next
        // one to another name, as the following test shows.
        std::filesystem::remove(file);
        std::filesystem::remove(dir / "prefs.db.corrupt");
        const std::string damaged = d.make(valid);
        writeFile(file, damaged);
        {
            Game g(file);
            ASSERT_EQ(g.world.log().lines().size(), 1u);
            const std::string& line = g.world.log().lines()[0];
            EXPECT_NE(line.find(file.string()), std::string::npos) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            EXPECT_NE(line.find("could not be read"), std::string::npos) << line;
            EXPECT_NE(line.find("moved it to \"" + file.string() + ".corrupt\""), std::string::npos) << line;
            EXPECT_TRUE(g.prefs->entries().empty());
            EXPECT_TRUE(g.prefs->persistent());
            // The store must be usable at once on the new file that took the damaged one's place.
            g.prefs->setInt("level1", 1);
            g.frame();
        }
        // The moved file must hold the damaged bytes exactly, so that the attempt to open it has
        // cost the player nothing.
        EXPECT_EQ(readFile(dir / "prefs.db.corrupt"), damaged);
        // A silent second opening shows that the replacement is a sound file and is not moved
        // aside in its turn.
        Game again(file);
        EXPECT_TRUE(again.world.log().lines().empty());
        EXPECT_EQ(again.prefs->getInt("level1"), 1);
    }
}

TEST_F(PrefsStoreTest, ASecondDamagedFileDoesNotOverwriteTheFirst) {
    writeFile(file, "first");
    // The temporary Game lives until the end of this statement: it moves "first" aside, starts a
    // new file and closes it, so the next line overwrites a file that no store has open.
    Game(file).prefs->setInt("x", 1);
    writeFile(file, "second");
    Game g(file);
    EXPECT_EQ(readFile(dir / "prefs.db.corrupt"), "first");
    EXPECT_EQ(readFile(dir / "prefs.db.corrupt.1"), "second");
}

TEST_F(PrefsStoreTest, AFileWeMayNotOpenIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    Game(file).prefs->setInt("x", 1);
    const std::string before = readFile(file);
    // With none the file cannot even be read; with owner_read it can be read but not written. Both
    // must end the same way, with the file in place and the values in memory.
    for (auto perms : {std::filesystem::perms::none, std::filesystem::perms::owner_read}) {
        std::filesystem::permissions(file, perms);
        {
            Game g(file);
            expectKeptInMemoryOnly(g);
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db.corrupt"));
        // Access has to come back before the comparison, since readFile would return an empty
        // string for a file it may not open.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(readFile(file), before);
    }
    EXPECT_EQ(Game(file).prefs->getInt("x"), 1);
}

// SQLite reads a file whose header names a newer write format but writes nothing to it: the
// store would take every commit and keep none, so it treats the file as one it may not write.
TEST_F(PrefsStoreTest, AFileOfANewerWriteFormatIsLeftAloneAndTheRunKeepsItsPreferencesInMemory) {
    Game(file).prefs->setInt("x", 1);
    std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 18u);
    // Byte 18 of an SQLite header is the write version, for which 1 and 2 are defined, so 4 counts
    // as newer. The read version in byte 19 is left as it was, which keeps the file readable.
    bytes[18] = 4;
    writeFile(file, bytes);
    {
        Game g(file);
        expectKeptInMemoryOnly(g);
    }
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db.corrupt"));
}

TEST_F(PrefsStoreTest, ADirectoryOrADeviceNamedAsThePreferenceFileIsLeftAlone) {
    std::filesystem::create_directory(dir / "folder.db");
    // Nobody opens the other end of this pipe, so a store that tried to read from it could hang
    // the test.
    ASSERT_EQ(mkfifo((dir / "pipe.db").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", dir / "null.db");
    for (const char* name : {"folder.db", "pipe.db", "null.db"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        // status() follows links, so for null.db this is the type of the device and not of the
        // link.
        const auto type = std::filesystem::status(path).type();
        {
            Game g(path);
            ASSERT_EQ(g.world.log().lines().size(), 1u);
            EXPECT_NE(g.world.log().lines()[0].find("is not a regular file"), std::string::npos);
            EXPECT_FALSE(g.prefs->persistent());
            g.prefs->setInt("level1", 1);
            g.frame();
        }
        EXPECT_EQ(std::filesystem::status(path).type(), type);
        EXPECT_FALSE(std::filesystem::exists(dir / (std::string(name) + ".corrupt")));
    }
    // The checks in the loop cover the names; these two cover the device behind the link and the
    // inside of the folder, where nothing may have been put.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.db"));
}

TEST(PrefsFacade, ReadsAndWritesTheCurrentWorldsStore) {
    EXPECT_EQ(Prefs::getInt("ControlMode", 5), 5);  // no world: the fallback
    Prefs::setInt("ControlMode", 3);                // and nowhere to write

    World w;
    w.log().setEcho(false);
    auto& store = w.addService<PrefsStore>(w, std::filesystem::path());
    CurrentWorld current(w);
    Prefs::setInt("ControlMode", 3);
    Prefs::setString("MusicStatus", "ON");
    Prefs::setFloat("f", 1.5f);
    // Asked of the store directly first, which shows that the static call wrote into this world's
    // store.
    EXPECT_EQ(store.getInt("ControlMode"), 3);
    EXPECT_EQ(Prefs::getInt("ControlMode"), 3);
    EXPECT_EQ(Prefs::getString("MusicStatus"), "ON");
    EXPECT_EQ(Prefs::getFloat("f"), 1.5f);
    EXPECT_TRUE(Prefs::hasKey("f"));
    Prefs::deleteKey("f");
    EXPECT_FALSE(Prefs::hasKey("f"));
    Prefs::save();
    Prefs::deleteAll();
    EXPECT_TRUE(store.entries().empty());
}

TEST(PrefsFacade, FollowsTheCurrentWorldAsWorldsComeAndGo) {
    auto makeWorld = [](int controlMode) {
        auto w = std::make_unique<World>();
        w->log().setEcho(false);
        // The store is given a reference to its world, so the World lives on the heap: returning
        // the unique_ptr moves the pointer, while the World keeps its address.
        w->addService<PrefsStore>(*w, std::filesystem::path()).setInt("ControlMode", controlMode);
        return w;
    };
    auto a = makeWorld(2), b = makeWorld(3);
    World::setCurrent(a.get());
    EXPECT_EQ(Prefs::getInt("ControlMode"), 2);
    World::setCurrent(b.get());
    EXPECT_EQ(Prefs::getInt("ControlMode"), 3);
    // A world made where the last one was must not be answered from the old store.
    for (int mode = 10; mode < 15; ++mode) {
        // The old world is destroyed before the new one is made, so the allocator may hand out the
        // same address again, and a store remembered by its world's address alone would be stale.
        // No Prefs call is made until setCurrent has named the new world.
        b.reset();
        b = makeWorld(mode);
        World::setCurrent(b.get());
        EXPECT_EQ(Prefs::getInt("ControlMode"), mode);
    }
    // A world without a PrefsStore answers like no world at all, with the fallback.
    World plain;
    World::setCurrent(&plain);
    EXPECT_EQ(Prefs::getInt("ControlMode", -1), -1);
    // The worlds end with this test, so the current pointer is cleared while they still exist.
    World::setCurrent(nullptr);
}

TEST_F(PrefsStoreTest, RefusedCommitIsLoggedOnceAndRetried) {
    Game g(file);
    g.prefs->setInt("level1", 1);
    g.frame();
    // Another program holding the file's lock refuses our transactions.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // EXCLUSIVE takes the lock at once rather than at the first write, so the next commit is sure
    // to meet it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    g.prefs->setInt("level2", 1);
    g.frame();
    // A second frame under the same lock must neither drop the pending write nor add another log
    // line.
    g.frame();
    EXPECT_EQ(g.prefs->pendingWrites(), 1u);
    ASSERT_EQ(g.world.log().lines().size(), 1u);
    EXPECT_NE(g.world.log().lines()[0].find("could not be saved"), std::string::npos);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    g.frame();
    EXPECT_EQ(g.prefs->pendingWrites(), 0u);
    // The second line arrives with the frame whose commit succeeds, so the log tells both that
    // saving failed and that it recovered.
    EXPECT_EQ(g.world.log().lines().size(), 2u);
    EXPECT_EQ(Game(file).prefs->getInt("level2"), 1);
}

TEST_F(PrefsStoreTest, AFrameNeverWaitsForALockedFile) {
    Game g(file);
    g.prefs->setInt("level1", 1);
    g.frame();
    // Each call needs a value other than the last one, because setting the same value again leaves
    // nothing to commit; hence i in one loop and 100 + i in the other. The clock starts after
    // setInt, so only the frame is measured.
    auto frameTime = [&](int value) {
        g.prefs->setInt("level2", value);
        auto t0 = std::chrono::steady_clock::now();
        g.frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> free, locked;
    for (int i = 0; i < 15; ++i) free.push_back(frameTime(i));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 15; ++i) locked.push_back(frameTime(100 + i));
    // Fifteen values were set under the lock, but they share one key, so a single write is pending
    // and it carries the latest value, 100 + 14 = 114.
    EXPECT_EQ(g.prefs->pendingWrites(), 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    g.frame();
    EXPECT_EQ(g.prefs->pendingWrites(), 0u);
    EXPECT_EQ(Game(file).prefs->getInt("level2"), 114);
    // Medians, so that one frame the machine happened to steal cannot decide it.
    std::sort(free.begin(), free.end());
    std::sort(locked.begin(), locked.end());
    // Of 15 sorted samples, index 7 is the middle one. Comparing the difference takes out the
    // ordinary cost of a frame on this machine, and 2 ms is all that the lock may add.
    EXPECT_LT(locked[locked.size() / 2] - free[free.size() / 2], 2.0);
}

TEST_F(PrefsStoreTest, FileLockedByAnotherProgramIsLeftAlone) {
    Game(file).prefs->setInt("level5", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Game g(file);
        ASSERT_EQ(g.world.log().lines().size(), 1u);
        EXPECT_NE(g.world.log().lines()[0].find("in use"), std::string::npos);
        EXPECT_FALSE(g.prefs->persistent());
        // A lock is no sign of damage: moving the file aside here would take it from the program
        // that is using it.
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db.corrupt"));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Game(file).prefs->getInt("level5"), 1);
}

namespace {

// SQLite's own file system with a count of the syncs asked of it, made the default while it lives.
class SyncCounter {
public:
    // Copies the default file system and replaces only its name, record size, data pointer and
    // xOpen, so the other calls go straight to SQLite's own functions. Opened files get kMethods,
    // which forward to the real file and count on the way.
    SyncCounter() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "sync-counter";
        // SQLite allocates this many bytes for each open file: our File first, then the record of
        // the underlying file system right behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = [](sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
            auto* self = static_cast<SyncCounter*>(v->pAppData);
            auto* file = reinterpret_cast<File*>(f);
            // file + 1 is the first byte after our File, the space reserved for the real record.
            file->real = reinterpret_cast<sqlite3_file*>(file + 1);
            // The file methods receive only the file, so this is their way back to the counter.
            file->owner = self;
            int rc = self->base_->xOpen(self->base_, name, file->real, flags, out);
            // SQLite calls xClose even after a failed open if pMethods is set, so it is set only
            // when the real file has methods to forward to.
            file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
            return rc;
        };
        // The 1 makes this the default, which affects only databases opened from now on.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Open files point back to this object, so every database opened through it must be closed
    // first. The test declares its counter before any Game, and it is therefore destroyed last.
    ~SyncCounter() { sqlite3_vfs_unregister(&vfs_); }
    // SQLite keeps the address of vfs_, and pAppData holds this, so a copy would still lead to the
    // original object.
    SyncCounter(const SyncCounter&) = delete;
    SyncCounter& operator=(const SyncCounter&) = delete;

    int syncs = 0;

private:
    struct File {
        // Must stay the first member: SQLite sees the record as an sqlite3_file, and the casts
        // here rely on both having the same address.
        sqlite3_file base;
        sqlite3_file* real;
        SyncCounter* owner;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static const sqlite3_io_methods* m(sqlite3_file* f) { return real(f)->pMethods; }

    // Version 1 of the interface ends with xDeviceCharacteristics, so the later entries can be
    // null. The order of the entries is fixed by the SQLite structure.
    static constexpr sqlite3_io_methods kMethods = {
        1,
        [](sqlite3_file* f) { return m(f)->xClose(real(f)); },
        [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return m(f)->xRead(real(f), p, n, at); },
        [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) { return m(f)->xWrite(real(f), p, n, at); },
        [](sqlite3_file* f, sqlite3_int64 size) { return m(f)->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) {
            // Counted before the call is passed on, so a sync that fails counts as well.
            ++reinterpret_cast<File*>(f)->owner->syncs;
            return m(f)->xSync(real(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) { return m(f)->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return m(f)->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return m(f)->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return m(f)->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return m(f)->xDeviceCharacteristics(real(f)); },
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace

// Making the file and its empty table is nothing worth waiting for the disk; a committed value is.
TEST_F(PrefsStoreTest, ANewFileWaitsForTheDiskOnlyOnceAValueIsCommitted) {
    // Has to exist before the first Game, because a connection takes the default file system when
    // it is opened.
    SyncCounter counter;
    {
        Game g(file);
        g.frame();
        // Reading an absent key gives the fallback and must not store it, or the frame's work
        // would no longer be free of syncs.
        EXPECT_EQ(g.prefs->getInt("ControlMode", 7), 7);
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(counter.syncs, 0);

    {
        // The file now exists, so this also shows that one made without a sync opens again without
        // complaint.
        Game g(file);
        EXPECT_TRUE(g.world.log().lines().empty());
        g.prefs->setInt("ControlMode", 2);
        g.frame();
    }
    // Any number above zero will do, since how many syncs a commit takes is SQLite's affair.
    EXPECT_GT(counter.syncs, 0);
    EXPECT_EQ(Game(file).prefs->getInt("ControlMode"), 2);
}
