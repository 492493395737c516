// The table of output types: one row per type code with its name, its
// extensions, whether this build writes it, the lists that offer it and the
// writer class that writes it. Every list of output types, every extension
// by type and the save dispatcher read it; a new type is one row, and one
// writer class unless an existing one writes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/save_formats.h"  // for FileKind

namespace varnel::writers {
class DocumentWriter;
class TextSaveDispatcher;
struct FormatSaveJob;
}  // namespace varnel::writers

namespace varnel::document {

// The lists of the program that offer output types.
enum class FormatList : int {
    kSaveDialog,       // "名前を付けて保存", engines 0 and 1
    kAsianSaveDialog,  // the same dialog for the Asian-language engine
    kAutoSave,         // the "ファイル保存" settings page
    kWatching,         // the watched cloud folders and the cloud services
    kTablet,           // the tablet service
    kCount,
};
inline constexpr std::size_t kFormatListCount = static_cast<std::size_t>(FormatList::kCount);

// The writer class a row names: fn makes it for a save (MakeWriter of the
// class); a type not built has none (the flag lets the table's checks run
// while compiling, where a function's address cannot be compared).
struct FormatWriterMaker {
    std::unique_ptr<writers::DocumentWriter> (*fn)(writers::TextSaveDispatcher&, const writers::FormatSaveJob&) =
        nullptr;
    bool exists = false;
};

struct OutputFormat {
    FileKind kind;
    const char* name;               // nullptr: the type has no name of its own
    const char* extension;          // of a saved file, with its dot
    const char* transferExtension;  // of a file a transfer hands over
    const char* dialogFilter;       // the save dialog's entry; nullptr: not in the dialog
    bool built;
    // Position (from 1) in each list, 0 where the list does not offer it.
    std::array<std::uint8_t, kFormatListCount> positions;
    const char* autoSaveName;  // the "ファイル保存" page's own name, nullptr: name
    FormatWriterMaker writer;  // none only for a type not built
};

// The row of kind, nullptr for an unknown code.
const OutputFormat* FindOutputFormat(int kind);
// Every row, in code order of the table.
const std::vector<const OutputFormat*>& OutputFormats();

// The format's name ("不明の種別" for an unknown code) and extension (".txt"
// for codes without one).
std::string GetSaveFormatName(int kind);
std::string GetOutputExtension(int kind);
// The extension of a transferred file of kind (".txt" for codes without one).
std::string GetTransferExtension(int kind);

// Whether a save of this kind is written by this build. Kinds that fall to
// plain text (13, 90, 98, 105 and unknown codes) count as written.
bool IsSaveFormatBuilt(int kind);
// Every named kind whose writer is not built yet, in code order.
std::vector<int> UnbuiltSaveFormats();
// The built kinds list offers, in its order.
std::vector<int> OfferedFormats(FormatList list);
// The formats the save-as dialog offers for the engine mode (2: the
// Asian-language list).
std::vector<int> OfferedSaveFormats(int engineMode);
// The name list shows for kind.
std::string FormatNameIn(FormatList list, int kind);

// The writer of the job's kind, made for the job: of the class its row
// names, plain text for an unknown code, nullptr for a type not built.
std::unique_ptr<writers::DocumentWriter> MakeFormatWriter(writers::TextSaveDispatcher& saves,
                                                          const writers::FormatSaveJob& job);

}  // namespace varnel::document
