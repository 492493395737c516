// OLE compound files through libgsf: named streams in the root storage,
// written beside the destination and put in its place only when complete,
// and read back one stream at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/stored_bytes.h"  // for Bytes

namespace varnel::document {

struct CompoundStream {
    std::string name;
    Bytes bytes;
};

// False when the file cannot be created or a stream not be written; the
// destination then keeps what it held. classId: the root storage's class.
bool WriteCompoundFile(const std::string& path, const std::vector<CompoundStream>& streams,
                       const std::optional<std::array<std::uint8_t, 16>>& classId = std::nullopt);

// Whether the file begins with the compound-file signature.
bool IsCompoundFile(const std::string& path);

enum class CompoundReadResult { kOk, kCannotOpen, kNotCompound, kNoStream };
// The whole stream of the root storage named name.
CompoundReadResult ReadCompoundStream(const std::string& path, const std::string& name, Bytes& out);

}  // namespace varnel::document
