/*
 * Writes named streams into an OLE compound file through libgsf. Everything goes to a temporary
 * file beside the target, which is renamed over it only after each write and close has succeeded,
 * so a failed save leaves an existing target as it was.
 */
#include "output/compound_file.h"

#include <gsf/gsf-infile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-utils.h>

#include <filesystem>

namespace varnel::writers {

namespace {

// Unreferences a GObject when it goes.
struct Unref {
    void operator()(void* object) const {
        if (object) g_object_unref(object);
    }
};

}  // namespace

bool WriteCompoundFile(const std::string& path, const std::vector<CompoundStream>& streams,
                       const std::optional<std::array<std::uint8_t, 16>>& classId) {
    // A function-local static runs gsf_init once, on the first call.
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    (void)initialised;
    const std::string temporary = path + "$";
    GError* error = nullptr;
    std::unique_ptr<GsfOutput, Unref> sink(gsf_output_stdio_new(temporary.c_str(), &error));
    if (!sink) {
        if (error) g_error_free(error);
        return false;
    }
    bool ok = true;
    {
        std::unique_ptr<GsfOutfile, Unref> storage(gsf_outfile_msole_new(sink.get()));
        ok = storage != nullptr;
        if (ok && classId) ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage.get()), classId->data());
        for (const CompoundStream& s : streams) {
            if (!ok) break;
            // Each child stream is closed and released within its own iteration, before the
            // storage that contains it is closed.
            std::unique_ptr<GsfOutput, Unref> stream(gsf_outfile_new_child(storage.get(), s.name.c_str(), FALSE));
            ok = stream && gsf_output_write(stream.get(), s.bytes.size(), s.bytes.data()) &&
                 gsf_output_close(stream.get());
        }
        // The close stands left of && so that it runs even after an earlier failure, which ok
        // still remembers.
        if (storage) ok = gsf_output_close(GSF_OUTPUT(storage.get())) && ok;
    }
    // Closing the storage closes its sink too, unless the storage was never made.
    if (!gsf_output_is_closed(sink.get())) ok = gsf_output_close(sink.get()) && ok;
    // The sink is released before the temporary file is renamed or removed.
    sink.reset();
    std::error_code failure;
    if (ok) std::filesystem::rename(temporary, path, failure);
    if (!ok || failure) {
        std::filesystem::remove(temporary, failure);
        return false;
    }
    return true;
}

}  // namespace varnel::writers
