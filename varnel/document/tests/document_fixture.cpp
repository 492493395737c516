/*
 * Shared helpers for the document tests. Each test gets a scratch folder of its own, a layout
 * engine that notes the calls it receives instead of analysing anything, and made-up bitmaps with
 * predictable contents. Other helpers provoke failing writes, move whole files to and from memory,
 * and have a Python script read a stored file independently of the C++ code. The folder and the
 * size limit undo their work in their destructors, so they are meant to live as locals of a test.
 */
#include "document/tests/document_fixture.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <utility>

#include "bitmap.h"

namespace varnel::document::testing {

// Needs a running test, whose name goes into the path together with the process id, so that
// parallel runs do not meet. Parameterised tests have slashes in their names, which would
// otherwise make nested folders.
ScratchFolder::ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    path_ = (std::filesystem::temp_directory_path() / ("varnel_document_" + std::to_string(getpid()) + "_" + name))
                .string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int RecordingLayoutEngine::saveFields(const char* path, const Fld*, const char*, std::int16_t) {
    savedFieldFiles.push_back(path);
    // Leaves a small real file behind, because loadFields reports success by whether the file
    // exists.
    std::ofstream(path, std::ios::binary) << "fld";
    return 1;
}

int RecordingLayoutEngine::loadFields(const char* path, Fld** areas, int, char*, int, std::int16_t*) {
    loadedFieldFiles.push_back(path);
    *areas = nullptr;
    return std::filesystem::exists(path) ? 1 : -121;
}

int RecordingLayoutEngine::setLayoutImage(PackedDib&, int operation, int binarizeMode, int, int distortion,
                                          int extractInverted, int extractPhoto, int blur) {
    // The last member tells the two entry points apart: false here, true in setLayoutImageEx.
    handOvers.push_back({operation, binarizeMode, distortion, extractInverted, extractPhoto, blur, false});
    return 0;
}

int RecordingLayoutEngine::setLayoutImageEx(PackedDib&, int*, int*, int*, int operation, int binarizeMode, int, int,
                                            int distortion, int extractInverted, int extractPhoto, int blur) {
    handOvers.push_back({operation, binarizeMode, distortion, extractInverted, extractPhoto, blur, true});
    return 0;
}

PackedDib makeDib(int width, int height, int bits, int dpi) {
    const int colours = bits <= 8 ? 1 << bits : 0;
    // Rows are padded to whole groups of 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 +
    // 31) / 32 * 4 gives 32 bytes.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const std::size_t size = sizeof(BITMAPINFOHEADER) + 4u * colours + static_cast<std::size_t>(rowBytes) * height;
    std::vector<std::uint8_t> bytes(size);
    std::uint8_t* p = bytes.data();
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p);
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    h->biSizeImage = static_cast<DWORD>(rowBytes * height);
    // Converts dots per inch to dots per metre in whole numbers: 300 becomes 11811.
    h->biXPelsPerMeter = h->biYPelsPerMeter = static_cast<LONG>(dpi * 10000 / 254);
    auto* table = reinterpret_cast<RGBQUAD*>(p + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < colours; ++i) {
        // In a 1-bit picture index 0 is white and index 1 black. Deeper palettes rise from black
        // to white, in steps of 17 for 4 bits.
        const auto level = static_cast<BYTE>(bits == 1 ? (i == 0 ? 255 : 0) : i * 255 / (colours - 1));
        table[i] = {level, level, level, 0};
    }
    std::uint8_t* rows = p + sizeof(BITMAPINFOHEADER) + 4 * colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < rowBytes; ++x) rows[y * rowBytes + x] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
    return PackedDib(std::move(bytes));
}

// With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
// process. Only the soft limit is lowered, so the destructor may raise it again without special
// rights. The signal stays ignored afterwards.
FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previous_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous_;
    setrlimit(RLIMIT_FSIZE, &limit);
}

Bytes readBytes(const std::string& path) {
    Bytes out;
    EXPECT_EQ(readWholeFile(path, out), FileResult::kOk) << path;
    return out;
}

std::map<std::string, std::string> readStoredForm(const std::string& kind, const std::string& path) {
    std::map<std::string, std::string> values;
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    if (!source) return values;
    const std::string command =
        "/usr/bin/python3 " + std::string(source) + "/varnel/document/tests/stored_forms_reader.py " + kind + " '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return values;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // Splits at the first equals sign, so a value may contain more of them. Lines without one
        // are passed over.
        const auto eq = text.find('=');
        if (eq != std::string::npos) values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return values;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::string hostileFile(const std::string& name) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    // Falls back to the source path compiled in, so these files are found even without the
    // environment variable.
    return std::string(source ? source : VARNEL_SOURCE_TREE) + "/fuzz/hostile/" + name;
}

}  // namespace varnel::document::testing
