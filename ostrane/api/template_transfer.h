// Moving templates between stores: exporting chosen templates into a new
// store, and converting the stores of earlier versions (other index tags,
// 16-bit records) into the current format.
#pragma once

#include <filesystem>
#include <vector>

#include "api/template_store.h"

namespace ostrane {

// Result codes of the transfers beyond those of status.h.
enum TemplateTransferStatus : int {
    // The destination of an export exists already.
    kExportDestinationExists = -124,
    // The index carries a tag no conversion knows.
    kUnknownStoreVersion = -1,
};

// Copies the live templates of the given slots of source, in that order,
// into a new store in destination (a folder that must not exist yet): the
// i-th template becomes slot i with its name record, flags, features and
// data. 1; -124 when destination exists; -121 when the source cannot be
// read or the destination cannot be made; -123 when a slot is not live or
// its data is damaged; -122 when a write fails. Whatever fails, the
// destination folder is removed again: no partial store is left.
int exportTemplates(const TemplateStore& source, const std::vector<int>& slots,
                    const std::filesystem::path& destination);

// The versions of template.tbl, by the tag at its start.
enum class TemplateStoreVersion {
    Current,    // "layout 10e"
    Layout35,   // 16-bit records, 16-byte names, data files "@N" + name
    Layout45,   // the same with more attributes, data files "@M" + name
    Layout8e,   // 256-byte names, 10-byte line records
    Layout9e,   // the same with a wider attribute block
    Unknown,    // any other tag
    Missing,    // no index, or one that cannot be opened
    Short,      // fewer bytes than a tag
};

TemplateStoreVersion templateStoreVersion(const std::filesystem::path& folder);

// Converts the older store in folder into the current format. With target
// equal to folder the store is converted in place: the old index stays as
// "adtOld.tbl" and every old data file with ".@bk" appended; otherwise the
// new store is written into target (which must not hold a store) and the
// old one stays untouched. A template whose data file is missing, cut short
// or malformed is marked deleted in the new index (dropped counts them)
// rather than listed without its data. 1; -1 for an unknown tag; -121, -122
// or -123 when the index cannot be read or the new store cannot be written,
// in which case the folder holds the old store exactly as before.
int convertTemplateStore(const std::filesystem::path& folder, const std::filesystem::path& target, int& dropped);

// Whether a store can be converted in its own folder (a file can be created there).
bool canConvertInPlace(const std::filesystem::path& folder);

}  // namespace ostrane
