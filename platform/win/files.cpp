/*
 * Carries out Win32 file calls with POSIX ones and turns errno into the matching last-error code.
 * Since close, unlink and stat may overwrite errno, it is saved before any clean-up or further
 * check. A copy is written to a temporary file beside its target and renamed into place once
 * complete, so a half-written target is never seen. A move is a rename, and falls back on that
 * copy followed by an unlink when the paths lie on different file systems.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lasterror.h"  // for SetLastError and the error codes

namespace {

// Works on the text alone: "a/b" gives "a", "/x" gives "/" and "x" gives ".".
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows links, so a link to a folder counts as one; a path that cannot be examined does not.
bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Win32 tells a missing file in an existing folder from a missing folder.
DWORD errorFor(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
            // With /tmp present, a missing /tmp/x is a missing file; /none/x without /none is a
            // missing path. The stat behind isFolder can change errno, which is why error is
            // passed by value.
            return isFolder(parentOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:  // EACCES, EPERM, EROFS, EISDIR, EBUSY and the rest
            return ERROR_ACCESS_DENIED;
    }
}

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool badPath(LPCSTR path) { return path == nullptr || path[0] == '\0'; }

// write may take only part of the data, so the loop goes on with the rest, and an interrupted call
// is repeated.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Renames without replacing: EEXIST when target exists.
int renameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // These two say that the file system or the kernel lacks the flag. EINVAL can also mean moving
    // a folder into itself; the plain rename below then fails with it again.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without RENAME_NOREPLACE: check, then rename.
    struct stat st {};
    // lstat, so that a dangling link also counts as an existing target.
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

// Copies into a temporary file beside target; returns its name, or empty
// with errno set.
std::string copyBeside(int in, const struct stat& source, const std::string& target) {
    const auto slash = target.find_last_of('/');
    // Keeps the slash, so that "/a" gives "/" and not an empty folder.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Sharing the target's folder keeps both names on one file system, which the final rename
    // needs. "/data/x.txt" becomes "/data/.x.txt.copy-" and six characters that mkstemp fills in.
    std::string temp = win::joinPath(folder, "." + base + ".copy-XXXXXX");
    const int out = mkstemp(temp.data());
    if (out < 0) return {};
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !writeAll(out, buffer, static_cast<size_t>(n)))) ok = false;
        if (n <= 0) break;
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    // mkstemp creates the file for its owner only, so the source's mode is set here; the mask
    // drops the file type bits. The times come after the writing, which would change them.
    if (ok) ok = fchmod(out, source.st_mode & 07777) == 0 && futimens(out, times) == 0;
    const int saved = errno;
    if (close(out) != 0) ok = false;
    if (!ok) {
        unlink(temp.c_str());
        errno = saved;
        return {};
    }
    return temp;
}

// The result tells the cases apart: "/tmp/" needs 6 bytes, so a size of 5 returns 6 and writes
// nothing, while a size of 6 returns the length 5.
DWORD copyTextOut(const std::string& text, DWORD size, LPSTR buffer) {
    if (buffer == nullptr || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace

namespace win {

// An absolute name replaces the folder, and an empty name returns the folder unchanged. "a//" and
// "b" give "a/b".
std::string joinPath(std::string_view folder, std::string_view name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
    if (name.empty()) return std::string(folder);
    // Keep the root's own slash: "/" + "a" is "/a".
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    std::string path(folder);
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace win

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (badPath(path)) return failWith(ERROR_PATH_NOT_FOUND);
    // For mkdir, ENOENT speaks of the parent, so it is always a missing path. The umask narrows
    // the mode 0777.
    if (mkdir(path, 0777) != 0) return failWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorFor(errno, path));
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    if (badPath(path)) return failWith(ERROR_FILE_NOT_FOUND);
    struct stat st {};
    // Refuses folders before unlink is tried. A link to a folder passes, and the link itself is
    // removed.
    if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) return failWith(ERROR_ACCESS_DENIED);
    if (unlink(path) != 0) return failWith(errorFor(errno, path));
    return TRUE;
}

BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists) {
    if (badPath(existingPath) || badPath(newPath)) return failWith(ERROR_INVALID_PARAMETER);
    const int in = open(existingPath, O_RDONLY | O_CLOEXEC);
    if (in < 0) return failWith(errorFor(errno, existingPath));
    struct stat source {};
    // Examines the open descriptor, so the check and the copy concern the same file. A folder can
    // be opened for reading and is turned away here.
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        close(in);
        return failWith(ERROR_ACCESS_DENIED);
    }
    // Saves copying in vain; renameNoReplace tests again, since the target may appear during the
    // copy.
    if (failIfExists) {
        struct stat st {};
        if (lstat(newPath, &st) == 0) {
            close(in);
            return failWith(ERROR_FILE_EXISTS);
        }
    }
    const std::string temp = copyBeside(in, source, newPath);
    const int copyError = errno;
    close(in);
    // The source is already open, so ENOENT here means that the target's folder is missing.
    if (temp.empty()) return failWith(copyError == ENOENT ? ERROR_PATH_NOT_FOUND : errorFor(copyError, newPath));
    // Without failIfExists an existing file is replaced in one step.
    const int r = failIfExists ? renameNoReplace(temp.c_str(), newPath) : rename(temp.c_str(), newPath);
    if (r != 0) {
        const int renameError = errno;
        unlink(temp.c_str());
        // A copy reports an existing target as ERROR_FILE_EXISTS, where errorFor would give
        // ERROR_ALREADY_EXISTS.
        return failWith(renameError == EEXIST ? ERROR_FILE_EXISTS : errorFor(renameError, newPath));
    }
    return TRUE;
}

BOOL MoveFileA(LPCSTR existingPath, LPCSTR newPath) {
    if (badPath(existingPath) || badPath(newPath)) return failWith(ERROR_INVALID_PARAMETER);
    if (renameNoReplace(existingPath, newPath) == 0) return TRUE;
    if (errno != EXDEV) {
        const int error = errno;
        struct stat st {};
        // ENOENT may concern either path; the source is looked up to decide which one the error
        // describes.
        if (error == ENOENT && lstat(existingPath, &st) != 0) return failWith(errorFor(error, existingPath));
        return failWith(errorFor(error, newPath));
    }
    // Only single files are carried across file systems.
    if (isFolder(existingPath)) return failWith(ERROR_NOT_SAME_DEVICE);
    if (!CopyFileA(existingPath, newPath, TRUE)) {
        // Gives the same code as a direct rename onto an existing target.
        if (GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (unlink(existingPath) != 0) {
        const int error = errno;
        // Withdraws the copy, so that a failed move does not leave the file in both places.
        unlink(newPath);
        return failWith(errorFor(error, existingPath));
    }
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st {};
    if (badPath(path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (stat(path, &st) != 0) {
        SetLastError(errorFor(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Only the owner's write bit counts: mode 0444 is read-only, whoever asks.
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL is used only when no other attribute applies.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored. The folder's existence is not checked.
    std::string path = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    if (path.back() != '/') path += '/';
    return copyTextOut(path, size, buffer);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string path(256, '\0');
    while (getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE) {
            SetLastError(errorFor(errno, "."));
            return 0;
        }
        // ERANGE means the buffer is too short: 256 bytes become 512, and so on.
        path.resize(path.size() * 2);
    }
    // Cuts the unused zero bytes, since copyTextOut goes by the string's size.
    path.resize(std::strlen(path.c_str()));
    return copyTextOut(path, size, buffer);
}

BOOL GetDiskFreeSpaceExA(LPCSTR path, PULARGE_INTEGER freeBytesForCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFreeBytes) {
    if (badPath(path)) return failWith(ERROR_PATH_NOT_FOUND);
    struct statvfs fs {};
    if (statvfs(path, &fs) != 0) return failWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorFor(errno, path));
    // statvfs counts blocks in f_frsize units. The 64-bit type keeps the products below from being
    // computed in a narrower one.
    const ULONGLONG unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    // f_bavail leaves out the blocks reserved for privileged users, which f_bfree includes, so the
    // two free figures can differ.
    if (freeBytesForCaller != nullptr) freeBytesForCaller->QuadPart = unit * fs.f_bavail;
    if (totalBytes != nullptr) totalBytes->QuadPart = unit * fs.f_blocks;
    if (totalFreeBytes != nullptr) totalFreeBytes->QuadPart = unit * fs.f_bfree;
    return TRUE;
}
