// Code conversions of recognised characters before they become TextChar
// records: full-width forms to their single-byte (half-width) equivalents.
#pragma once

#include <cstdint>

namespace ostrane {

// The single-byte CP932 equivalent of a double-byte code (full-width ASCII
// and the ideographic space to ASCII, full-width katakana and Japanese
// punctuation to half-width katakana); codes without one come back unchanged.
std::uint16_t toSingleByteEquivalent(std::uint16_t code);

// What the text assembly asks of a conversion.
struct ConversionOptions {
    bool multilingualField;  // the field's language lies in 1..2000
    bool gbkActive;
    bool halfWidthOn;
    const char* halfWidthList;  // double-byte characters, or null
    int halfWidthListBytes;
};

// The code a recognised character is written with:
//  - multilingual fields: full-width digits and letters to ASCII, 0x8167,
//    0x8171 and 0x8172 to '"', '<' and '>', every other code to its
//    single-byte equivalent;
//  - other fields, without the GBK engine, with half-width conversion on and
//    a code below 0x889F: digits and letters to ASCII; codes on the list to
//    '"', '<', '>' or their single-byte equivalent;
//  - anything else unchanged.
std::uint16_t convertRecognisedCode(std::uint16_t code, const ConversionOptions& options);

}  // namespace ostrane
