/*
 * Scans pages through the SANE library and remembers which scanner the user chose. Acquire runs
 * the whole job: it opens a device in a Session, configures its options, then reads pages in a
 * loop and hands each to the receiver until the paper ends, the receiver or the progress callback
 * stops it, or something fails. Options have to be set before the first page starts, and the
 * source in effect afterwards decides whether one page or many are read. Failures along the way
 * leave their text in one shared string, which LastError returns.
 */
#include "skelvane.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace skelvane {

namespace {

// Shared by the whole process and not locked, so scans and LastError belong on one thread. Acquire
// clears it at its start, and the text then stays until the next Acquire.
std::string g_lastError;

// Rows read from the scanner per call.
constexpr SANE_Int kReadBytes = 64 * 1024;
constexpr int kFullPercent = 100;

// SANE is set up once and kept for the life of the process: letting it go
// unloads its backends, and a scanner plugged in later is still found
// because every device list asks the backends afresh.
bool saneReady() {
    // The static is initialised on the first call only, so a failed sane_init is remembered too
    // and not tried again in this process.
    static const bool ready = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD;
    return ready;
}

// One opened device for the length of a use.
class Session {
public:
    Session() : ok_(saneReady()) {}
    ~Session() {
        if (handle_ != nullptr) sane_close(handle_);
    }
    // A copy would hold the same handle and close it a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return ok_; }
    // Meant to be called once per Session: a second success would overwrite the handle without
    // closing the first.
    bool open(const std::string& name) {
        SANE_Status status = sane_open(name.c_str(), &handle_);
        if (status != SANE_STATUS_GOOD) {
            // The destructor closes whatever is not null, so a failed open must leave null here.
            handle_ = nullptr;
            g_lastError = sane_strstatus(status);
        }
        return handle_ != nullptr;
    }
    SANE_Handle handle() const { return handle_; }

private:
    bool ok_ = false;
    SANE_Handle handle_ = nullptr;
};

// The option of that name, or -1.
SANE_Int findOption(SANE_Handle handle, const char* name, const SANE_Option_Descriptor** found) {
    // Option 0 holds the number of options in SANE, so the search starts at 1; a null descriptor
    // marks the end. Inactive or read-only options are passed over as if absent. The search is
    // repeated for every setting because setting one option can change which others are active.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (option == nullptr) return -1;
        if (option->name != nullptr && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap) &&
            SANE_OPTION_IS_SETTABLE(option->cap)) {
            *found = option;
            return i;
        }
    }
}

// Sets a number option (whole or fixed-point); false when the scanner has
// no such option or refuses the value.
bool setNumber(SANE_Handle handle, const char* name, double value) {
    const SANE_Option_Descriptor* option = nullptr;
    const SANE_Int index = findOption(handle, name, &option);
    if (index < 0) return false;
    // Fixed-point words carry 16 fraction bits, so 30 mm becomes 30 * 65536 = 1966080.
    // Whole-number options are rounded to the nearest instead: 299.6 gives 300.
    SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(value + 0.5);
    return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

// Sets a text option to the first of its allowed values that the test
// accepts; false when none does.
template <class Test>
bool setChoice(SANE_Handle handle, const char* name, Test accepts) {
    const SANE_Option_Descriptor* option = nullptr;
    const SANE_Int index = findOption(handle, name, &option);
    // The constraint is a union, so its string list may be read only after the type check.
    if (index < 0 || option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    for (const SANE_String_Const* value = option->constraint.string_list; *value != nullptr; ++value) {
        if (!accepts(std::string(*value))) continue;
        // SANE expects a text buffer as large as the option's declared size, not just as long as
        // the value. Copying at most size - 1 characters into the zeroed buffer keeps the closing
        // zero.
        std::vector<char> text(static_cast<std::size_t>(std::max<SANE_Int>(option->size, 1)), '\0');
        std::strncpy(text.data(), *value, text.size() - 1);
        // The first accepted value decides: if the scanner refuses it, later matches are not
        // tried.
        return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, text.data(), nullptr) == SANE_STATUS_GOOD;
    }
    return false;
}

// Only text is lowered, so part must be given in lower case. The lambda takes unsigned char
// because tolower is undefined for negative values.
bool contains(const std::string& text, const char* part) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(part) != std::string::npos;
}

bool setFlatbed(SANE_Handle handle) {
    return setChoice(handle, SANE_NAME_SCAN_SOURCE, [](const std::string& v) { return contains(v, "flatbed"); });
}

bool setFeeder(SANE_Handle handle) {
    return setChoice(handle, SANE_NAME_SCAN_SOURCE, [](const std::string& v) {
        // Duplex sources are left out so that a one-sided request does not pick, say, "ADF
        // Duplex".
        return (contains(v, "feeder") || contains(v, "adf")) && !contains(v, "duplex");
    });
}

// Whether the scanner reads from a feeder now (its source option names one).
bool readsFromFeeder(SANE_Handle handle) {
    const SANE_Option_Descriptor* option = nullptr;
    const SANE_Int index = findOption(handle, SANE_NAME_SCAN_SOURCE, &option);
    if (index < 0 || option->type != SANE_TYPE_STRING) return false;
    // One byte more than the option's size, so the text ends in a zero even if the scanner fills
    // the whole size.
    std::vector<char> value(static_cast<std::size_t>(std::max<SANE_Int>(option->size, 1)) + 1, '\0');
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD) return false;
    const std::string source(value.data());
    return contains(source, "feeder") || contains(source, "adf");
}

// Resolution, colour mode and a requested feeder or duplex source must be accepted, or the scan
// fails. Bit depth, flatbed and area are set where possible and their results ignored, since a
// scanner may lack those options.
bool configure(SANE_Handle handle, const ScanSettings& settings) {
    if (!setNumber(handle, SANE_NAME_SCAN_RESOLUTION, settings.dpi)) {
        g_lastError = "resolution refused";
        return false;
    }
    const char* mode = settings.colour == ColourMode::kColour ? SANE_VALUE_SCAN_MODE_COLOR
                       : settings.colour == ColourMode::kGray ? SANE_VALUE_SCAN_MODE_GRAY
                                                              : SANE_VALUE_SCAN_MODE_LINEART;
    if (!setChoice(handle, SANE_NAME_SCAN_MODE, [mode](const std::string& v) { return v == mode; })) {
        // Scanners without a line-art mode give gray pages, made black and
        // white by page preparation.
        if (settings.colour != ColourMode::kBlackWhite ||
            !setChoice(handle, SANE_NAME_SCAN_MODE, [](const std::string& v) { return v == SANE_VALUE_SCAN_MODE_GRAY; })) {
            g_lastError = "colour mode refused";
            return false;
        }
    }
    // 8 bits a sample where the scanner lets it be chosen.
    if (settings.colour != ColourMode::kBlackWhite) setNumber(handle, SANE_NAME_BIT_DEPTH, 8);
    bool sourceSet = true;
    switch (settings.source) {
        // A scanner with nothing but a flatbed may offer no source option, so a failure here does
        // not count.
        case PaperSource::kFlatbed: setFlatbed(handle); break;
        case PaperSource::kAutomatic:
            // A scanner without a feeder keeps its flatbed.
            if (!setFeeder(handle)) setFlatbed(handle);
            break;
        case PaperSource::kFeeder: sourceSet = setFeeder(handle); break;
        case PaperSource::kFeederDuplex:
            sourceSet = setChoice(handle, SANE_NAME_SCAN_SOURCE, [](const std::string& v) { return contains(v, "duplex"); });
            break;
    }
    if (!sourceSet) {
        g_lastError = "paper source not available";
        return false;
    }
    if (settings.width > 0 && settings.height > 0) {
        setNumber(handle, SANE_NAME_SCAN_TL_X, settings.left);
        setNumber(handle, SANE_NAME_SCAN_TL_Y, settings.top);
        // SANE takes the far corner, not a size: left 5 and width 30 give 35.
        setNumber(handle, SANE_NAME_SCAN_BR_X, settings.left + settings.width);
        setNumber(handle, SANE_NAME_SCAN_BR_Y, settings.top + settings.height);
    }
    return true;
}

// How one page ended. kNoMorePaper is kept apart from kFailed because Acquire treats it as the
// normal end of a feeder run.
enum class PageRead { kPage, kNoMorePaper, kStopped, kFailed };

PageRead readPage(SANE_Handle handle, int dpi, const std::function<bool(int)>& progress, Page& page) {
    SANE_Status status = sane_start(handle);
    if (status == SANE_STATUS_NO_DOCS) return PageRead::kNoMorePaper;
    if (status != SANE_STATUS_GOOD) {
        g_lastError = sane_strstatus(status);
        return PageRead::kFailed;
    }
    SANE_Parameters p{};
    // Only images that come whole in one frame are read; scanners sending red, green and blue as
    // separate frames are refused, as are 16-bit samples.
    if (sane_get_parameters(handle, &p) != SANE_STATUS_GOOD || !p.last_frame ||
        !((p.format == SANE_FRAME_GRAY && (p.depth == 1 || p.depth == 8)) ||
          (p.format == SANE_FRAME_RGB && p.depth == 8)) ||
        p.bytes_per_line <= 0 || p.pixels_per_line <= 0) {
        g_lastError = "image format not supported";
        return PageRead::kFailed;
    }
    page = Page{};
    page.width = p.pixels_per_line;
    page.bytesPerRow = p.bytes_per_line;
    page.bitsPerPixel = p.format == SANE_FRAME_RGB ? 24 : p.depth;
    page.dpi = dpi;
    // A scanner that does not know the height beforehand (-1) reads to the end.
    const std::size_t expected = p.lines > 0 ? static_cast<std::size_t>(p.lines) * static_cast<std::size_t>(p.bytes_per_line) : 0;
    page.rows.reserve(expected);
    std::vector<SANE_Byte> block(kReadBytes);
    for (;;) {
        SANE_Int got = 0;
        status = sane_read(handle, block.data(), kReadBytes, &got);
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) {
            g_lastError = sane_strstatus(status);
            return status == SANE_STATUS_CANCELLED ? PageRead::kStopped : PageRead::kFailed;
        }
        // A read may return fewer bytes than asked for, so only the first got bytes of the block
        // are kept.
        page.rows.insert(page.rows.end(), block.begin(), block.begin() + got);
        // With 1,000,000 bytes expected, a first full block gives 65536 * 100 / 1000000 = 6. The
        // cap holds it at 100 if more rows come than announced; an unknown height reports 0
        // throughout.
        const int percent = expected > 0 ? static_cast<int>(std::min<std::size_t>(page.rows.size() * kFullPercent / expected, kFullPercent)) : 0;
        if (progress && !progress(percent)) return PageRead::kStopped;
    }
    // The height comes from the bytes received, not the announced lines. An incomplete last row is
    // cut off: 1000 bytes at 300 a row give 3 rows and 900 bytes.
    page.height = static_cast<int>(page.rows.size() / static_cast<std::size_t>(page.bytesPerRow));
    page.rows.resize(static_cast<std::size_t>(page.height) * static_cast<std::size_t>(page.bytesPerRow));
    if (page.height == 0) {
        g_lastError = "empty page";
        return PageRead::kFailed;
    }
    return PageRead::kPage;
}

}  // namespace

namespace {

QSettings scannerSettings() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {folder + "/varnel/scanner.ini", QSettings::IniFormat};
}

// QSettings takes the part before the slash as the section and the rest as the key.
constexpr char kSourceKey[] = "Current Source Sec/SourceName";

}  // namespace

std::string ChosenSource() { return scannerSettings().value(kSourceKey).toString().toStdString(); }

void SetChosenSource(const std::string& name) {
    QSettings settings = scannerSettings();
    settings.setValue(kSourceKey, QString::fromStdString(name));
}

std::vector<Device> ListDevices() {
    std::vector<Device> devices;
    Session session;
    const SANE_Device** list = nullptr;
    if (!session.ok() || sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || list == nullptr) return devices;
    // The list ends with a null entry and belongs to SANE, which may replace it at the next query,
    // so the texts are copied.
    for (const SANE_Device** d = list; *d != nullptr; ++d)
        devices.push_back({(*d)->name, std::string((*d)->vendor) + " " + (*d)->model});
    return devices;
}

ScanResult Acquire(const ScanSettings& settings, const std::function<bool(Page&&)>& page,
                   const std::function<bool(int)>& progress) {
    g_lastError.clear();
    Session session;
    if (!session.ok()) return ScanResult::kNoDevice;
    std::string name = settings.device.empty() ? ChosenSource() : settings.device;
    if (name.empty()) {
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || list == nullptr || list[0] == nullptr)
            return ScanResult::kNoDevice;
        name = list[0]->name;
    }
    if (!session.open(name)) return ScanResult::kNoDevice;
    SANE_Handle handle = session.handle();
    if (!configure(handle, settings)) return ScanResult::kFailed;
    // Asked of the scanner rather than taken from settings, because kAutomatic may have ended on
    // either source.
    bool feeder = readsFromFeeder(handle);
    ScanResult result = ScanResult::kDone;
    for (int pages = 0;; ++pages) {
        Page scanned;
        const PageRead read = readPage(handle, settings.dpi, progress, scanned);
        if (read == PageRead::kNoMorePaper && pages == 0 && settings.source == PaperSource::kAutomatic &&
            setFlatbed(handle)) {
            // An empty feeder: the page on the flatbed is read instead.
            feeder = false;
            // Offsets the loop's own increment, so the flatbed page still counts as the first (0,
            // -1, 0).
            --pages;
            continue;
        }
        if (read == PageRead::kNoMorePaper) {
            // An empty feeder before the first sheet is an error to report.
            if (pages == 0) {
                g_lastError = "no paper in the feeder";
                result = ScanResult::kFailed;
            }
            break;
        }
        if (read != PageRead::kPage) {
            result = read == PageRead::kStopped ? ScanResult::kStopped : ScanResult::kFailed;
            break;
        }
        // A page the receiver answers false to has already been handed over; a page stopped by
        // progress never reaches it.
        if (!page(std::move(scanned))) {
            result = ScanResult::kStopped;
            break;
        }
        // A flatbed would scan the same sheet again on every start, so only a feeder goes round
        // the loop.
        if (!feeder) break;
    }
    // Ends the run after any outcome of the loop, and before the Session's destructor closes the
    // handle.
    sane_cancel(handle);
    return result;
}

std::string LastError() { return g_lastError; }

}  // namespace skelvane
