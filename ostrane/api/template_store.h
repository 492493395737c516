// The template store of a folder: the index file "template.tbl" (slot
// states, the feature numbers of every slot and the data-file name of each
// slot), the name file "template.tnm" (a name and two flags per slot) and one
// data file per template (the form's ruled lines, its fields and the
// character kinds of its table cells). A store holds up to 300 templates.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records/ruled_line.h"  // for RuledLineSet

struct CPICT_INFO;
struct Fld;

namespace ostrane {

// Result codes of the store beyond those of status.h.
enum TemplateStatus : int {
    // The data-file name of a slot cannot be formed (or is not a plain name
    // inside the folder).
    kTemplateNoFileName = -125,
    // The page has no fields to register.
    kTemplateNoFields = -150,
    // No template reaches the match threshold, or the store holds none.
    kTemplateNoMatch = -160,
    // Every slot holds a live template: one must be deleted first.
    kTemplateStoreFull = -126,
};

inline constexpr int kTemplateCapacity = 300;
inline constexpr int kTemplateFeatureCount = 11;
// Features 0..9 take part in matching; 10 (the field count) is stored only.
inline constexpr int kTemplateMatchedFeatures = 10;
inline constexpr char kTemplateIndexName[] = "template.tbl";
inline constexpr char kTemplateNamesName[] = "template.tnm";
// A template name as the name file holds it: 80 bytes with the terminator.
inline constexpr int kTemplateNameCapacity = 80;

// Slot state bytes of the index.
enum TemplateSlotState : std::uint8_t {
    kSlotExcluded = 0,  // live, left out of automatic matching
    kSlotActive = 1,
    kSlotDeleted = 0xFE,  // the slot may be reused
};

// The twelve template thresholds; entries 1, 2, 6 and 8 are lengths scaled
// with the resolution, the rest percentages.
struct TemplateThresholds {
    std::int32_t minHorizontalLength;   // a horizontal ruled line shorter than this is ignored (px)
    std::int32_t minVerticalLength;     // the same for vertical lines (px)
    std::int32_t horizontalSlack;       // length slack of horizontal lines (%)
    std::int32_t verticalSlack;         // length slack of vertical lines (%)
    std::int32_t horizontalYTolerance;  // vertical position tolerance of horizontal lines (px)
    std::int32_t verticalXTolerance;    // horizontal position tolerance of vertical lines (px)
    std::int32_t matchThreshold;        // line score a match needs (%)
};

// The base values, then the working copy scaled for a resolution (dpi / 250).
TemplateThresholds baseTemplateThresholds();
TemplateThresholds scaledTemplateThresholds(int dpi, std::int32_t matchThreshold);

using TemplateFeatures = std::array<std::int32_t, kTemplateFeatureCount>;

// The features of a page from its ruled lines (qualifying lines only) and
// the layout image's width and height; the field count goes into kind 10.
TemplateFeatures computeTemplateFeatures(const RuledLineSet& lines, const CPICT_INFO& image,
                                         const TemplateThresholds& thresholds, int fieldCount);

// One record of the name file.
struct TemplateNameRecord {
    std::int32_t slot = 0;
    std::int16_t useTemplateLines = 0;  // the template's ruled lines replace the page's after a read
    std::uint8_t noAdjustment = 0;      // the template is placed as stored
    char name[kTemplateNameCapacity] = {};
};

// The index file of a store, read whole and checked.
struct TemplateIndex {
    std::int32_t slotCounter = 0;  // slots ever used
    std::array<std::uint8_t, kTemplateCapacity> states{};
    std::array<std::array<std::int32_t, kTemplateCapacity>, kTemplateFeatureCount> features{};
    std::array<std::string, kTemplateCapacity> dataNames;

    bool live(int slot) const {
        return slot >= 0 && slot < slotCounter && (states[slot] == kSlotActive || states[slot] == kSlotExcluded);
    }
    int liveCount() const;
};

// The store of one folder.
class TemplateStore {
public:
    explicit TemplateStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path indexPath() const { return folder_ / kTemplateIndexName; }
    bool exists() const;

    // Writes an empty index (replacing any). 1, -121 or -122.
    int create() const;
    // Reads and checks the index: its size, tag, capacity, slot counter and
    // every name entry. 1, -121 (missing or unopenable), -123 (damaged).
    int readIndex(TemplateIndex& index) const;

    // The name record of a slot; 0, or -1 when the name file cannot be
    // opened (a short record gives zero flags and leaves record.name as it was).
    int readName(int slot, TemplateNameRecord& record) const;
    // Writes the record of a slot, creating the name file (with default
    // names for the slots before it) when it is missing. 1, or -122.
    int writeName(const TemplateNameRecord& record) const;
    // The records of all live slots in slot order; a missing name file is
    // made anew with a default name per used slot. 1, -121, -123.
    int listNames(std::vector<TemplateNameRecord>& records) const;

    // Registers fields as a new template with the page's ruled lines: the
    // data file first, then the index (through a file beside it and a
    // rename), so that a failure leaves no listed template without data.
    //   slot       out: the slot taken
    //   tableFields  the laid-out fields whose table cells give the sections
    //   state      kSlotActive, or kSlotExcluded for a template kept out of matching
    // 1, -150, -121, -122, -123, -125 or -111; the store is unchanged on failure.
    int registerTemplate(const Fld* fields, const Fld* tableFields, const RuledLineSet& pageLines,
                         const CPICT_INFO& image, std::uint8_t state, const std::string& referenceName,
                         int& slot) const;

    // Loads the template of a live slot: its fields into *fields (empty
    // before) with userPatterns set, its ruled lines into lines (empty
    // before). 1, -121, -123 (bad slot or a damaged data file), -111.
    int loadTemplate(int slot, const void* userPatterns, Fld** fields, RuledLineSet& lines) const;

    // Sets the state of a used slot; kSlotDeleted also removes its data
    // file. 1, -121, -123 (a slot outside the used slots), -122.
    int setSlotState(int slot, std::uint8_t state) const;

    // Gives the table cells of the fields (table areas and groups with
    // cells, in list order) the character kinds stored with the slot. 1, or
    // 0 when a section is missing (the walk ends there) or the file is unreadable.
    int applyCellKinds(int slot, Fld* fields) const;

    // Rewrites the stored record of the field at a 1-based position of the
    // slot's template from field's current attributes; the rest of the data
    // file stays as it was. 1, -121 (no such template or data file), -122,
    // -123 (a damaged file or a position past its fields).
    int writeTemplateField(int slot, int position, const Fld& field) const;

    // The cell kinds of the table section with that ordinal: rows, columns
    // and two words per cell, cell (r, c) at r * columns + c (a section
    // stored without cells gives one cell). 1 with the cells, 0 when the
    // template has no such section, -121 or -123.
    int readTableSection(int slot, int ordinal, int& rows, int& columns, std::vector<std::int16_t>& cells) const;
    // Overwrites the cells of that section with as many words as it holds.
    // 1, 0 (no such section, or too few words), -121, -122, -123.
    int writeTableSection(int slot, int ordinal, const std::vector<std::int16_t>& cells) const;

    // Writes a whole index (through a file beside it and a rename). 1 or -122.
    int writeIndex(const TemplateIndex& index) const;

    // The data file of a slot: the slot's stored name checked to be one plain
    // name inside the folder; empty when it is not.
    std::filesystem::path dataPath(const std::string& dataName) const;

private:
    std::filesystem::path folder_;
};

// Whether a field is a table whose cells carry their own kinds: a table
// area or a group ('f').
bool isTableField(const Fld& field);

// The kind words of the cells of the table field with that ordinal (counting
// every table field of the list from 0), as a table section holds them. 1,
// or 0 when there is no such field or it has no cells.
int collectCellKinds(const Fld* fields, int ordinal, int& rows, int& columns, std::vector<std::int16_t>& cells);
// The reverse: each cell within rows and columns takes its words. 1, or 0.
int applyCellKinds(Fld* fields, int ordinal, int rows, int columns, const std::vector<std::int16_t>& cells);

// The data-file name given to a slot's template.
std::string templateDataName(int slot);

// The loader's checks of a data file held in memory: header counts within
// the fixed capacities and the file, every box count within 50. 1 or -123.
int checkTemplateData(const std::vector<std::uint8_t>& bytes);

// Reads a whole file of at most limit bytes; false when it cannot be read
// whole or is larger.
bool readWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::uintmax_t limit);
// Writes bytes to a file beside path and renames it into place, so that
// readers see the old file or the new one, never a part. False on failure
// (path is then as it was).
bool replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A data file is read whole; one larger than this is refused unread.
inline constexpr std::uintmax_t kMaxTemplateDataBytes = 64u << 20;

// Frees the lists of a ruled-line set.
void freeRuledLineSet(RuledLineSet& set);

}  // namespace ostrane
