// How much of the character cell the shapes of a code fill, by class.
#pragma once

#include <cstdint>

namespace pemblor {

struct CellShare {
    float width;   // ink width / cell width
    float height;  // ink height / cell height
    bool stable;   // the share hardly varies between typefaces and characters
};

CellShare cellShareOf(std::uint16_t code);
bool isLeftRadical(std::uint16_t code);
bool isRightRadical(std::uint16_t code);

}  // namespace pemblor
