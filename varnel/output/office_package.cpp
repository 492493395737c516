/*
 * Queues named byte parts and turns them into one zip archive held in a string, without touching
 * the disk. Adding a part does not involve libzip; building the archive walks the queue in order,
 * closes the zip into a memory buffer and reads that buffer back. A failure to open, add, close or
 * read gives an empty string. The queue is left as it was, so the archive can be built again.
 */
#include "output/office_package.h"

#include <zip.h>

#include <algorithm>
#include <memory>


namespace varnel::writers::office {

void ZipPackage::add(const std::string& name, std::string bytes, bool stored) {
    parts_.push_back({name, std::move(bytes), stored});
}

bool ZipPackage::has(const std::string& name) const {
    return std::any_of(parts_.begin(), parts_.end(), [&name](const Part& p) { return p.name == name; });
}

std::string ZipPackage::archive() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) return {};
    // The buffer outlives the archive: its bytes are read after zip_close.
    zip_source_keep(buffer);
    const auto freeBuffer = [](zip_source_t* s) { zip_source_free(s); };
    std::unique_ptr<zip_source_t, decltype(freeBuffer)> kept(buffer, freeBuffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (zip == nullptr) return {};
    for (const Part& part : parts_) {
        // The final 0 leaves the bytes owned by parts_; libzip reads them during zip_close, so
        // they must stay in place until then.
        zip_source_t* data = zip_source_buffer(zip, part.bytes.data(), part.bytes.size(), 0);
        const zip_int64_t index =
            data == nullptr ? -1 : zip_file_add(zip, part.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // A successful add hands the source to the zip; after a failed one it must still be freed
        // here.
        if (index < 0) {
            if (data != nullptr) zip_source_free(data);
            zip_discard(zip);
            return {};
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), part.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 0);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return {};
    }
    std::string out;
    if (zip_source_open(buffer) != 0) return {};
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size));
        if (zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size)) != size) out.clear();
    }
    zip_source_close(buffer);
    return out;
}

}  // namespace varnel::writers::office
