// The thumbnail of a camera JPEG file, read from its EXIF data without
// decoding the photograph: a JPEG thumbnail copied out byte for byte, an
// uncompressed RGB or YCbCr one written as a 24-bit BMP file. Also checks
// that a file is an EXIF JPEG and fetches the date the photograph was taken.
#pragma once

#include <string>

namespace varnel::input {

enum class ExifMode : int {
    kThumbnail = 0,  // write the thumbnail (the date must be there too)
    kHeaderOnly = 1, // only check that the file is an EXIF JPEG
    kDateOnly = 2,   // only fetch the date
};

enum ExifResult : int {
    kExifOk = 1,
    kExifNotExif = -100,     // not a JPEG name, no "Exif" header at offset 6, or no IFD0
    kExifBadByteOrder = -101,
    kExifUnreadable = -102,  // the file cannot be read, or the output file cannot be made
    kExifNoThumbnail = -103,
    kExifNoDate = -111,      // the EXIF data hold no DateTimeOriginal
};

// The EXIF data are read up to this many bytes of the file (their JPEG
// segment holds at most 64 KB); a thumbnail strip must lie within them.
inline constexpr std::size_t kExifReadLimit = 1'048'576;

// Reads the EXIF data of source (parsed by libexif). In kThumbnail mode the thumbnail goes to
// folder/stem.jpg (JPEG) or folder/stem.bmp (converted), and outputPath
// receives that path. date receives "YYYY:MM:DD" when found.
ExifResult ExtractExifThumbnail(const std::string& source, const std::string& stem, const std::string& folder,
                                std::string& outputPath, std::string& date, ExifMode mode);

}  // namespace varnel::input
