/*
 * Wraps a mkstemp file next to its destination. A non-null stream_ is the sign that the temporary
 * file exists; the constructor sets it last, and commit and the destructor both test it first.
 */
#include "replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "idrava_result.h"

namespace idrava {

ReplacingFile::ReplacingFile(const char* path) {
    if (!path || !*path) return;
    path_ = path;
    std::string pattern = path_ + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    stream_ = fdopen(fd, "w+b");
    if (!stream_) {
        close(fd);
        unlink(pattern.c_str());
        return;
    }
    temporaryPath_ = pattern;
}

ReplacingFile::~ReplacingFile() {
    if (!stream_) return;
    std::fclose(stream_);
    unlink(temporaryPath_.c_str());
}

int ReplacingFile::commit() {
    if (!stream_) return kIdravaWriteFailed;
    // Data reaches the disk before the rename.
    const bool written = std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
    const bool closed = std::fclose(stream_) == 0;
    // Stops the destructor from closing the stream again.
    stream_ = nullptr;
    if (!written || !closed || std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        unlink(temporaryPath_.c_str());
        return kIdravaWriteFailed;
    }
    return kIdravaOk;
}

}  // namespace idrava
