/*
 * Writes and reads OLE compound files, with libgsf initialised on first use by either path.
 * Writing builds the whole file under the destination's name with "$" appended and renames it at
 * the end, so that a failure on the way costs no more than the temporary. Reading opens the file,
 * then the storage in it, then one stream, and each stage that fails has its own result.
 */
#include "document/compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace varnel::document {

namespace {

// Unreferences a GObject when it goes.
struct Unref {
    void operator()(void* object) const {
        if (object) g_object_unref(object);
    }
};

// The first eight bytes of every compound file.
constexpr std::array<unsigned char, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void initialiseLibrary() {
    // A local static is initialised once, even when several threads arrive together.
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    (void)initialised;
}

}  // namespace

// The temporary's name depends on path alone, so two calls for the same path must not overlap.
bool WriteCompoundFile(const std::string& path, const std::vector<CompoundStream>& streams,
                       const std::optional<std::array<std::uint8_t, 16>>& classId) {
    initialiseLibrary();
    const std::string temporary = path + "$";
    GError* error = nullptr;
    std::unique_ptr<GsfOutput, Unref> sink(gsf_output_stdio_new(temporary.c_str(), &error));
    if (!sink) {
        if (error) g_error_free(error);
        return false;
    }
    bool ok = true;
    {
        // The inner block releases the storage before the sink beneath it is closed and released.
        std::unique_ptr<GsfOutfile, Unref> storage(gsf_outfile_msole_new(sink.get()));
        ok = storage != nullptr;
        if (ok && classId) ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage.get()), classId->data());
        for (const CompoundStream& s : streams) {
            if (!ok) break;
            std::unique_ptr<GsfOutput, Unref> stream(gsf_outfile_new_child(storage.get(), s.name.c_str(), FALSE));
            ok = stream && gsf_output_write(stream.get(), s.bytes.size(), s.bytes.data()) &&
                 gsf_output_close(stream.get());
        }
        // The close stands before "&& ok" so that it runs after an earlier failure too. It also
        // writes the directory and allocation tables, so its result counts.
        if (storage) ok = gsf_output_close(GSF_OUTPUT(storage.get())) && ok;
    }
    // Closing the storage closes its sink too, unless the storage was never made.
    if (!gsf_output_is_closed(sink.get())) ok = gsf_output_close(sink.get()) && ok;
    sink.reset();
    std::error_code failure;
    if (ok) std::filesystem::rename(temporary, path, failure);
    // The rename's error is tested before remove overwrites it; the outcome of remove is ignored.
    if (!ok || failure) {
        std::filesystem::remove(temporary, failure);
        return false;
    }
    return true;
}

bool IsCompoundFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, kSignature.size()> head{};
    // A file shorter than eight bytes, or one that cannot be opened, fails here.
    if (!in.read(head.data(), head.size())) return false;
    // char may be signed: without the cast 0xD0 would compare as -48 against 208.
    return std::equal(head.begin(), head.end(), kSignature.begin(),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

// out is assigned on success alone. A failed read of the stream answers kCannotOpen, like a file
// that does not open.
CompoundReadResult ReadCompoundStream(const std::string& path, const std::string& name, Bytes& out) {
    initialiseLibrary();
    GError* error = nullptr;
    std::unique_ptr<GsfInput, Unref> source(gsf_input_stdio_new(path.c_str(), &error));
    if (!source) {
        if (error) g_error_free(error);
        return CompoundReadResult::kCannotOpen;
    }
    std::unique_ptr<GsfInfile, Unref> storage(gsf_infile_msole_new(source.get(), &error));
    if (!storage) {
        if (error) g_error_free(error);
        return CompoundReadResult::kNotCompound;
    }
    std::unique_ptr<GsfInput, Unref> stream(gsf_infile_child_by_name(storage.get(), name.c_str()));
    if (!stream) return CompoundReadResult::kNoStream;
    const gsf_off_t size = gsf_input_size(stream.get());
    Bytes bytes(static_cast<std::size_t>(size));
    // An empty stream skips the read and gives empty bytes with kOk.
    if (size > 0 && gsf_input_read(stream.get(), bytes.size(), bytes.data()) == nullptr)
        return CompoundReadResult::kCannotOpen;
    out = std::move(bytes);
    return CompoundReadResult::kOk;
}

}  // namespace varnel::document
