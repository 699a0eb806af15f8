/*
 * Writes small files whole or not at all, and reads them back within a size bound. A write makes
 * the folder, fills and flushes a temporary file, and only then renames it over the real one; a
 * failure before the rename completes removes the temporary file and leaves the old content alone.
 * Failures leave through one helper that turns errno into text, so it has to run before any
 * cleanup call can change errno.
 */
#include "engine/platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mt {

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// Makes `folder` and the folders above it when missing; `folder` is walked in place, so that
// nothing is allocated.
bool makeFolders(std::string& folder, std::string* error) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return fail(error, "cannot create the folder");
    }
    // Starts at 1 so that the leading slash of an absolute path is not taken for an empty folder
    // name. For "/a/b" the loop makes "/a", and the mkdir after it makes "/a/b".
    for (std::size_t i = 1; i < folder.size(); ++i) {
        if (folder[i] != '/') continue;
        folder[i] = '\0';
        // EEXIST counts as made: the folder may have been there already, or another process may
        // have just created it.
        const bool made = ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
        folder[i] = '/';
        if (!made) return fail(error, "cannot create the folder");
    }
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return fail(error, "cannot create the folder");
    // EEXIST is also what mkdir reports when a plain file has the name, so the type is checked
    // once more.
    if (::stat(folder.c_str(), &st) != 0) return fail(error, "cannot create the folder");
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return fail(error, "cannot create the folder");
    }
    return true;
}

}  // namespace

AtomicFile::AtomicFile(const std::filesystem::path& file)
    : file_(file),
      // The process id keeps two games on one folder from writing into the same temporary file.
      temp_(file.string() + ".tmp" + std::to_string(getpid())),
      folder_(file.has_parent_path() ? file.parent_path().string() : std::string()) {}

bool AtomicFile::write(std::span<const std::uint8_t> bytes, std::string* error) {
    if (!folder_.empty() && !makeFolders(folder_, error)) return false;
    const auto drop = [&] { ::unlink(temp_.c_str()); };
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(error, "cannot create the file");
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from where the last one
    // stopped.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(error, "cannot write the file");
            ::close(fd);
            drop();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The content must be on the disk before the rename, or a crash could leave the new name over
    // missing data.
    if (::fsync(fd) != 0) {
        fail(error, "cannot flush the file");
        ::close(fd);
        drop();
        return false;
    }
    // Some file systems report a failed write only at close, so this result also decides whether
    // the rename may go ahead.
    if (::close(fd) != 0) {
        fail(error, "cannot close the file");
        drop();
        return false;
    }
    if (::rename(temp_.c_str(), file_.c_str()) != 0) {
        fail(error, "cannot replace the file");
        drop();
        return false;
    }
    // The rename itself reaches the disk with the folder's own entry.
    if (const int dir = ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string* error) {
    return AtomicFile(file).write(bytes, error);
}

ReadStatus readFileBounded(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    out.clear();
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the regular-file check
    // then turns it away.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadStatus::missing : ReadStatus::failed;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::failed;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return ReadStatus::tooLarge;
    }
    // Read one byte past the size: a file that grew since fstat is caught too.
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            return ReadStatus::failed;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        // With a bound of 100 and a file of 100 bytes the buffer holds 101, so a 101st byte
        // arriving lands here.
        if (done > maxBytes) {
            ::close(fd);
            out.clear();
            return ReadStatus::tooLarge;
        }
    }
    ::close(fd);
    // Drops the spare byte, and more if the file shrank after fstat.
    out.resize(done);
    return ReadStatus::ok;
}

}  // namespace mt
