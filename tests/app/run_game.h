// Runs the built executable the way a player, a script or CI does, in a child process.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace mt::test {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Environment changes of the child: a value to set, or nullopt to remove the variable.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// `program` is MOTOTRIAL_EXE unless given (xvfb-run, say, with the game among the arguments).
inline Outcome runProgram(const TempDir& dir, const std::string& program, std::vector<std::string> args,
                          const EnvChanges& env = {}) {
    const auto outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        for (auto& [k, v] : env) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    Outcome r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

// The runner's own behaviour is tested on a content folder without scenes, unless a test brings
// its own: the game's scenes change as the game grows.
inline Outcome runGame(const TempDir& dir, std::vector<std::string> args, const EnvChanges& env = {}) {
    if (std::find(args.begin(), args.end(), "--content") == args.end()) {
        args.push_back("--content");
        args.push_back(std::string(MT_SOURCE_DIR) + "/tests/app/data/empty");
    }
    return runProgram(dir, MOTOTRIAL_EXE, std::move(args), env);
}

inline int lineCount(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace mt::test
