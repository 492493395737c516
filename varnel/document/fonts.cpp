// Installed fonts through fontconfig and font subsets through HarfBuzz's
// subsetter, for the fonts the writers embed.
#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <strings.h>

#include <cstdio>
#include <memory>

#include "document/page_paths.h"    // for fileNamePart
#include "document/stored_bytes.h"  // for readWholeFile, saveWholeFile
#include "document/fonts.h"

namespace varnel::document {

namespace {

// The vertical form of the UI face that the face lists leave out.
constexpr char kVerticalUiFace[] = "@MS UI Gothic";
// Face of a font collection that the subset is made from.
constexpr unsigned kCollectionFaceIndex = 1;

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Regular-weight outline fonts, each with every family name it carries.
template <typename Visit>
void forEachRegularOutlineFont(Visit visit) {
    // Without fontconfig nothing is visited, and both callers then report that the font was not
    // found.
    if (!FcInit()) return;
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    // The pattern is a filter: bitmap fonts are left out, and so is a family that is installed in
    // bold alone.
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    // The listed fonts carry just the properties named here, so one that is read below must be in
    // this set.
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, nullptr), FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        FcPatternGetString(font, FC_FILE, 0, &file);
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcChar8* family = nullptr;
        // A font may have several family names, for instance one per language; n runs until there
        // are no more.
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            const char* name = reinterpret_cast<const char*>(family);
            if (std::string_view(name) == kVerticalUiFace) continue;
            // name and file point into the font set and die with it, so a visitor must copy what
            // it keeps. Returning true ends the search.
            if (visit(name, file ? reinterpret_cast<const char*>(file) : "", index)) return;
        }
    }
}

}  // namespace

// Matches the whole name, case included, and takes the first hit. out is written only then; its
// weight of 400 is the regular weight that the filter asks for.
int FindFontFace(const std::string& face, FontFaceInfo& out) {
    if (face.empty()) return 0;
    int found = 0;
    forEachRegularOutlineFont([&](const char* name, const char* file, int index) {
        if (face != name) return false;
        out = {name, file, index, 400};
        found = 1;
        return true;
    });
    return found;
}

// Compares only the first face.size() characters and ignores case, so "arial" is also answered by
// "Arial Narrow". A face can therefore pass here and still not be found by FindFontFace.
int IsFontInstalled(const std::string& face) {
    if (face.empty()) return 0;
    int found = 0;
    forEachRegularOutlineFont([&](const char* name, const char*, int) {
        found = strncasecmp(name, face.c_str(), face.size()) == 0 ? 1 : 0;
        return found == 1;
    });
    return found;
}

int CreateFontSubset(const std::string& fontFile, const std::string& outputFile,
                     std::span<const std::uint32_t> codes) {
    Bytes font;
    switch (readWholeFile(fontFile, font)) {
    case FileResult::kOk: break;
    case FileResult::kTooLarge: return kSubsetOutOfMemory;
    default: return kSubsetCannotOpen;
    }
    const std::string name = fileNamePart(fontFile);
    // The length test keeps the offset of the last four characters from going below zero.
    const bool collection = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".ttc") == 0;

    // The blob refers to the bytes of font without copying them, so font must outlive the face
    // made from it.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, collection ? kCollectionFaceIndex : 0);
    // The face holds its own reference to the blob.
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) {
        hb_face_destroy(face);
        return kSubsetOutOfMemory;
    }
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (std::uint32_t code : codes) hb_set_add(unicodes, code);
    // HarfBuzz answers unusable data or a missing face index with an empty face, not with null;
    // the glyph count catches that, and the result is kSubsetNotProduced.
    hb_face_t* subset = hb_face_get_glyph_count(face) > 0 ? hb_subset_or_fail(face, input) : nullptr;
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    if (!subset) return kSubsetNotProduced;

    hb_blob_t* result = hb_face_reference_blob(subset);
    unsigned length = 0;
    // data belongs to result, so the file is saved before the blob is destroyed.
    const char* data = hb_blob_get_data(result, &length);
    int status = kSubsetNotProduced;
    if (length > 0) {
        // The first number is the count of characters asked for, not of glyphs in the subset.
        std::printf("Subset: '%s' %d glyphs, original size: %d bytes -> subset size: %d bytes\r\n", fontFile.c_str(),
                    static_cast<int>(codes.size()), static_cast<int>(font.size()), static_cast<int>(length));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        // A failed save gives the same code as a font file that cannot be read.
        status = saveWholeFile(outputFile, std::span(bytes, length)) == FileResult::kOk ? kSubsetOk : kSubsetCannotOpen;
    }
    hb_blob_destroy(result);
    hb_face_destroy(subset);
    return status;
}

}  // namespace varnel::document
