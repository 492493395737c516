// A file written beside its destination under a temporary name that takes
// the destination's place only when complete, so that a failed or stopped
// save leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>

namespace idrava {

class ReplacingFile {
public:
    explicit ReplacingFile(const char* path);
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Null when the folder cannot take the temporary file.
    std::FILE* stream() const { return stream_; }
    // Flushes, closes and renames over the destination: kIdravaOk or kIdravaWriteFailed.
    int commit();

private:
    std::string path_;
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
};

}  // namespace idrava
