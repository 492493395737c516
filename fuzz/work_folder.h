// What the targets over the program's stored files share: a layout engine
// that does nothing (the readers under test never lay out a page), and the
// input cut into the parts of a page's set of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/layout_engine.h"

namespace fuzz {

class IdleLayoutEngine : public varnel::document::LayoutEngine {
public:
    int saveFields(const char*, const Fld*, const char*, std::int16_t) override { return 0; }
    int loadFields(const char*, Fld**, int, char*, int, std::int16_t*) override { return 0; }
    int setLayoutImage(varnel::document::PackedDib&, int, int, int, int, int, int, int) override { return 0; }
    int setLayoutImageEx(varnel::document::PackedDib&, int*, int*, int*, int, int, int, int, int, int, int,
                         int) override {
        return 0;
    }
    CPICT_INFO* layoutImage() override { return nullptr; }
    Fld* currentFields() override { return nullptr; }
    std::vector<varnel::document::SeparatorRecord> separatorInfo() override { return {}; }
    std::vector<varnel::document::SeparatorRecord> leftOutSeparators() override { return {}; }
};

// The input as count parts: each part but the last is preceded by its
// length (32 bits, little-endian, cut to what is left); missing parts are empty.
std::vector<std::span<const std::uint8_t>> splitParts(const std::uint8_t* data, std::size_t size, std::size_t count);

}  // namespace fuzz
