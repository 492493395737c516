#include "rastelle.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cpict_info.h"
#include "idrava_file.h"  // for idrava::saveImageAs

struct RastelleObject {
    std::unique_ptr<poppler::document> document;
    RastelleError error = RastelleError::kNone;
    bool smooth = false;
    std::uint16_t tiffCompression = 0;
    float xDpi = 72.0F;
    float yDpi = 72.0F;
    std::string output;
    long long maxSide = kRastelleMaxSide;
    long long maxPixels = kRastelleMaxPixels;
    double renderSeconds = kRastelleRenderSeconds;
    RastelleWaitCallback wait = nullptr;
    void* waitContext = nullptr;
};

namespace {

constexpr double kPointsPerInch = 72.0;
// TIFF compression codes of the image library.
constexpr std::uint16_t kTiffNone = 1;
constexpr std::uint16_t kTiffLzw = 5;
// The mode values this rasteriser knows (others leave its defaults).
constexpr int kModeOn = 1;
constexpr int kCompressionLossless = 2;
// How often the wait for a rendering child looks at the clock, its memory and the callback.
constexpr int kWaitPollMilliseconds = 50;
// Exit codes of the rendering child.
enum ChildExit : int { kChildRendered = 0, kChildRenderFailed = 1, kChildOutputFailed = 2 };

int fail(RastelleObject* object, RastelleError error) {
    if (object != nullptr) object->error = error;
    return 0;
}

// Copies the renderer's rows (blue, green, red bytes) into a 24-bit
// descriptor and writes it as a TIFF file.
bool writeTiff(const poppler::image& image, const std::string& path, int dpi, std::uint16_t compression) {
    CPICT_INFO picture{};
    picture.width = image.width();
    picture.height = image.height();
    picture.bitsPerPixel = 24;
    picture.bytesPerRow = (picture.width * 3 + 3) / 4 * 4;
    picture.xDpi = picture.yDpi = static_cast<std::int16_t>(dpi);
    picture.compression = compression;
    const std::size_t size = static_cast<std::size_t>(picture.bytesPerRow) * static_cast<std::size_t>(picture.height);
    std::unique_ptr<std::uint8_t, decltype(&std::free)> bits(static_cast<std::uint8_t*>(std::calloc(size, 1)),
                                                             &std::free);
    if (!bits) return false;
    const char* source = image.const_data();
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(bits.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.bytesPerRow),
                    source + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.bytes_per_row()), rowBytes);
    picture.bits = bits.get();
    const int saved = idrava::saveImageAs(picture, path, kSaveTiff);
    picture.bits = nullptr;
    return saved > 0;
}

// Resident and reserved bytes of a process (/proc/<pid>/statm: pages of the
// address space and resident pages); 0 when it cannot be read.
struct ProcessMemory {
    long long reserved = 0;
    long long resident = 0;
};

ProcessMemory memoryOf(pid_t process) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(process));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return {};
    long long reservedPages = 0, residentPages = 0;
    const bool read = std::fscanf(file, "%lld %lld", &reservedPages, &residentPages) == 2;
    std::fclose(file);
    if (!read) return {};
    const long long pageBytes = sysconf(_SC_PAGESIZE);
    return {reservedPages * pageBytes, residentPages * pageBytes};
}

// The processor time a process has used, in seconds (0 once it is gone).
double processorSecondsOf(pid_t process) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(process));
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line)) return 0;
    // The fields after the command name, which is in brackets and may hold
    // spaces: the state is the third field, user and system time the 14th
    // and 15th.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;
    long long userTicks = 0, systemTicks = 0;
    if (!(fields >> userTicks >> systemTicks)) return 0;
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The memory a render of the page may take beyond what the child shares
// with the program.
long long renderBudget(double width, double height) {
    return static_cast<long long>(width * height) * kRastelleBytesPerPixel * kRastellePageCopies +
           kRastelleRenderBaseBytes;
}

// Renders the page and writes the output file: what the rendering child does.
ChildExit renderPage(const RastelleObject& object, poppler::page& page) {
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_bgr24);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, object.smooth);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, object.smooth);
    renderer.set_render_hint(poppler::page_renderer::text_hinting, false);
    const poppler::image image = renderer.render_page(&page, object.xDpi, object.yDpi);
    if (!image.is_valid() || image.format() != poppler::image::format_bgr24) return kChildRenderFailed;
    if (!writeTiff(image, object.output, static_cast<int>(std::lround(object.xDpi)), object.tiffCompression))
        return kChildOutputFailed;
    return kChildRendered;
}

// The page renders in a child process, which the program waits for within
// the time budget while the wait callback keeps the caller responsive; a
// page over budget or cancelled is stopped at once, and its partial output
// file removed.
int renderInChild(RastelleObject* object, poppler::page& page, long long budget) {
    std::fflush(nullptr);
    // The child starts with the program's memory: its own is what it adds.
    const ProcessMemory shared = memoryOf(getpid());
    const pid_t child = fork();
    if (child < 0) return fail(object, RastelleError::kRenderFailed);
    if (child == 0) {
        if (shared.reserved > 0) {
            const auto limit = static_cast<rlim_t>(shared.reserved + budget + kRastelleAddressSpaceSlackBytes);
            const rlimit addressSpace{limit, limit};
            setrlimit(RLIMIT_AS, &addressSpace);
        }
        _exit(renderPage(*object, page));
    }
    // A descriptor that becomes readable when the child ends (the C library's
    // own wrapper is not declared for C++ here).
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    const auto started = std::chrono::steady_clock::now();
    RastelleError stopped = RastelleError::kNone;
    int status = 0;
    for (;;) {
        if (pidfd >= 0) {
            pollfd ready{pidfd, POLLIN, 0};
            poll(&ready, 1, kWaitPollMilliseconds);
        } else {
            usleep(kWaitPollMilliseconds * 1000);
        }
        if (waitpid(child, &status, WNOHANG) == child) break;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (object->wait != nullptr && object->wait(elapsed, object->waitContext))
            stopped = RastelleError::kRenderCancelled;
        else if (processorSecondsOf(child) > object->renderSeconds ||
                 elapsed > object->renderSeconds * kRastelleWaitingFactor)
            stopped = RastelleError::kRenderTimedOut;
        else if (memoryOf(child).resident - shared.resident > budget)
            stopped = RastelleError::kRenderTooLarge;
        if (stopped != RastelleError::kNone) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
    }
    if (pidfd >= 0) close(pidfd);
    if (stopped == RastelleError::kNone && !(WIFEXITED(status) && WEXITSTATUS(status) == kChildRendered))
        stopped = WIFEXITED(status) && WEXITSTATUS(status) == kChildOutputFailed ? RastelleError::kOutputFailed
                                                                                : RastelleError::kRenderFailed;
    if (stopped != RastelleError::kNone) {
        std::remove(object->output.c_str());
        return fail(object, stopped);
    }
    object->error = RastelleError::kNone;
    return 1;
}

}  // namespace

int RastelleInitialize() { return 1; }
void RastelleUnInitialize() {}

RastelleObject* RastelleCreateObject() { return new RastelleObject; }
void RastelleDestroyObject(RastelleObject* object) { delete object; }

int RastelleOpenA(RastelleObject* object, const char* path, const char* password) {
    if (object == nullptr || path == nullptr) return fail(object, RastelleError::kNotOpen);
    object->document.reset();
    const std::string secret = password != nullptr ? password : "";
    // The text given opens the document as its user or its owner password.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path, secret, secret));
    if (!document) {
        // An encrypted document with a wrong password loads as locked on
        // some versions and not at all on others: the file says which.
        std::unique_ptr<poppler::document> bare(poppler::document::load_from_file(path));
        return fail(object, bare && bare->is_locked() ? RastelleError::kPasswordNeeded : RastelleError::kDamaged);
    }
    // A locked document crashes the renderer on first use.
    if (document->is_locked()) return fail(object, RastelleError::kPasswordNeeded);
    object->document = std::move(document);
    object->error = RastelleError::kNone;
    return 1;
}

int RastelleClose(RastelleObject* object) {
    if (object == nullptr) return 0;
    object->document.reset();
    return 1;
}

int RastelleSetRenderingMode(RastelleObject* object, int mode) {
    if (object == nullptr) return 0;
    object->smooth = mode == kModeOn;
    return 1;
}

int RastelleSetRotateMode(RastelleObject* object, int mode) {
    // Pages are always turned by their own rotation: the only mode known.
    return object != nullptr && mode == kModeOn ? 1 : 0;
}

int RastelleSetCompression(RastelleObject* object, int compression) {
    if (object == nullptr) return 0;
    object->tiffCompression = compression == kCompressionLossless ? kTiffLzw : kTiffNone;
    return 1;
}

int RastelleSetXDPI(RastelleObject* object, float dpi) {
    if (object == nullptr || !(dpi > 0.0F)) return 0;
    object->xDpi = dpi;
    return 1;
}

int RastelleSetYDPI(RastelleObject* object, float dpi) {
    if (object == nullptr || !(dpi > 0.0F)) return 0;
    object->yDpi = dpi;
    return 1;
}

int RastelleGetPageCount(RastelleObject* object) {
    if (object == nullptr || !object->document) return fail(object, RastelleError::kNotOpen);
    return object->document->pages();
}

int RastelleSetPageLimits(RastelleObject* object, long long maxSide, long long maxPixels) {
    if (object == nullptr || maxSide < 1 || maxPixels < 1) return 0;
    object->maxSide = maxSide;
    object->maxPixels = maxPixels;
    return 1;
}

int RastelleSetRenderBudget(RastelleObject* object, double seconds, RastelleWaitCallback wait, void* context) {
    if (object == nullptr || !(seconds > 0.0)) return 0;
    object->renderSeconds = seconds;
    object->wait = wait;
    object->waitContext = context;
    return 1;
}

int RastelleCreateImageA(RastelleObject* object, const char* path) {
    if (object == nullptr || path == nullptr) return 0;
    std::ofstream probe(path, std::ios::binary | std::ios::trunc);
    if (!probe) return fail(object, RastelleError::kOutputFailed);
    object->output = path;
    return 1;
}

int RastelleRenderPage(RastelleObject* object, int page) {
    if (object == nullptr || !object->document) return fail(object, RastelleError::kNotOpen);
    if (object->output.empty()) return fail(object, RastelleError::kOutputFailed);
    if (page < 1 || page > object->document->pages()) return fail(object, RastelleError::kBadPage);
    std::unique_ptr<poppler::page> source(object->document->create_page(page - 1));
    if (!source) return fail(object, RastelleError::kDamaged);
    // The size is checked on the page's box before anything is rendered.
    const poppler::rectf box = source->page_rect(poppler::crop_box);
    const double width = std::ceil(box.width() * object->xDpi / kPointsPerInch);
    const double height = std::ceil(box.height() * object->yDpi / kPointsPerInch);
    if (!(width >= 1.0 && height >= 1.0) || width > static_cast<double>(object->maxSide) ||
        height > static_cast<double>(object->maxSide) || width * height > static_cast<double>(object->maxPixels))
        return fail(object, RastelleError::kPageTooLarge);
    return renderInChild(object, *source, renderBudget(width, height));
}

int RastelleCloseImage(RastelleObject* object) {
    if (object == nullptr) return 0;
    object->output.clear();
    return 1;
}

RastelleError RastelleGetLastError(const RastelleObject* object) {
    return object != nullptr ? object->error : RastelleError::kNotOpen;
}
