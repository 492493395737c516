// Shared pieces of the document tests: a scratch work folder, a layout engine
// that records its calls, and small page bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/layout_engine.h"
#include "document/stored_bytes.h"
#include "windef.h"

namespace varnel::document::testing {

// A work folder below the test's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class RecordingLayoutEngine : public LayoutEngine {
public:
    int saveFields(const char* path, const Fld*, const char*, std::int16_t) override;
    int loadFields(const char* path, Fld** areas, int, char*, int, std::int16_t*) override;
    int setLayoutImage(PackedDib&, int operation, int binarizeMode, int, int distortion, int extractInverted,
                       int extractPhoto, int blur) override;
    int setLayoutImageEx(PackedDib&, int*, int*, int*, int operation, int binarizeMode, int, int, int distortion,
                         int extractInverted, int extractPhoto, int blur) override;
    CPICT_INFO* layoutImage() override { return nullptr; }
    Fld* currentFields() override { return fields; }
    std::vector<SeparatorRecord> separatorInfo() override { return separators; }
    std::vector<SeparatorRecord> leftOutSeparators() override { return leftOut; }

    Fld* fields = nullptr;
    std::vector<SeparatorRecord> separators, leftOut;
    std::vector<std::string> savedFieldFiles, loadedFieldFiles;
    struct HandOver {
        int operation, binarizeMode, distortion, extractInverted, extractPhoto, blur;
        bool extended;
    };
    std::vector<HandOver> handOvers;
};

// A packed DIB of the given size and depth (1, 8 or 24), pixels from a
// pattern, at dpi resolution.
PackedDib makeDib(int width, int height, int bits, int dpi);

// While it lives, files cannot grow beyond the limit: writes past it fail
// (as on a full disk) whatever rights the test runs with.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long previous_;
};

Bytes readBytes(const std::string& path);
// What the independent reader of the stored forms prints for a file, as
// name=value pairs (kind: text, flt or recovery).
std::map<std::string, std::string> readStoredForm(const std::string& kind, const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);

// A file of the repository's collection of hostile inputs (fuzz/hostile),
// found through the source folder that ctest passes in.
std::string hostileFile(const std::string& name);

}  // namespace varnel::document::testing
