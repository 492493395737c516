/*
 * Wraps the idrava file helpers for whole-file reads and saves, folds their result codes into
 * FileResult, and tests whether a regular file is present.
 */
#include "document/stored_bytes.h"

#include <sys/stat.h>

#include <cstdio>

#include "file_bytes.h"      // for idrava::readWholeFile
#include "idrava_result.h"   // for kIdravaOk
#include "replacing_file.h"  // for idrava::ReplacingFile

namespace varnel::document {

FileResult readWholeFile(const std::string& path, Bytes& out) {
    const int result = idrava::readWholeFile(path.c_str(), out);
    if (result == kIdravaOk) return FileResult::kOk;
    return result == kIdravaTooLarge ? FileResult::kTooLarge : FileResult::kCannotOpen;
}

FileResult saveWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    idrava::ReplacingFile file(path.c_str());
    if (!file.stream()) return FileResult::kCannotOpen;
    // An empty span skips fwrite, since its data pointer may be null, and still goes on to commit
    // an empty file.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        return FileResult::kWriteFailed;
    return file.commit() == kIdravaOk ? FileResult::kOk : FileResult::kWriteFailed;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    // A directory or device at the path counts as absent; stat follows symbolic links, so a link
    // to a regular file counts.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace varnel::document
