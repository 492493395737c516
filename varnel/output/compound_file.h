// OLE compound files (the binary Office formats) written through libgsf:
// named streams in the root storage, written beside the destination and
// put in its place only when complete.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/stored_bytes.h"  // for Bytes

namespace varnel::writers {

struct CompoundStream {
    std::string name;
    document::Bytes bytes;
};

// False when the file cannot be created or a stream not be written; the
// destination then keeps what it held. classId: the root storage's class.
bool WriteCompoundFile(const std::string& path, const std::vector<CompoundStream>& streams,
                       const std::optional<std::array<std::uint8_t, 16>>& classId = std::nullopt);

}  // namespace varnel::writers
