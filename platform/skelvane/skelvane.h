// The scanner: the scanners the system knows, and the acquisition of pages
// from one of them with its resolution, colour mode, area and paper source.
// Pages are handed over one by one as they come; the receiver can stop the
// run after any page and a progress callback after any block of rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skelvane {

struct Device {
    std::string name;         // what Acquire is given ("test:0")
    std::string description;  // maker and model, for the user
};

enum class ColourMode { kBlackWhite, kGray, kColour };
// kAutomatic: the feeder when the scanner has one with paper in it, else
// the flatbed.
enum class PaperSource { kFlatbed, kFeeder, kFeederDuplex, kAutomatic };

struct ScanSettings {
    std::string device;  // empty: the chosen one, else the first device found
    int dpi = 300;
    ColourMode colour = ColourMode::kGray;
    PaperSource source = PaperSource::kFlatbed;
    // The area in millimetres from the top left corner; a width or height
    // of 0 leaves the scanner's whole area.
    double left = 0, top = 0, width = 0, height = 0;
};

// One scanned page: rows from the top, each bytesPerRow long; 1-bit rows
// have the leftmost pixel in the high bit and a set bit black, 8-bit rows
// are gray (0 black), 24-bit rows red, green, blue.
struct Page {
    std::vector<std::uint8_t> rows;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    int bitsPerPixel = 8;
    int dpi = 0;
};

enum class ScanResult {
    kDone,       // the pages came (a feeder until it was empty)
    kStopped,    // the receiver or the progress callback stopped the run
    kNoDevice,   // no scanner, or the one named cannot be opened
    kFailed,     // the scanner reported an error or gave a format not read here
};

std::vector<Device> ListDevices();

// The scanner chosen by the user (empty: none, the first found is used),
// kept in the scanner settings file: section "Current Source Sec", key
// "SourceName" of "scanner.ini" in the program's configuration folder.
std::string ChosenSource();
void SetChosenSource(const std::string& name);

// Scans pages as settings say: one from the flatbed, every sheet from the
// feeder. page gets each page and answers false to stop; progress gets the
// per cent of the page read so far and answers false to stop.
ScanResult Acquire(const ScanSettings& settings, const std::function<bool(Page&&)>& page,
                   const std::function<bool(int percent)>& progress);

// The last error reported by the scanner, for the user (may be empty).
std::string LastError();

}  // namespace skelvane
