// Pictures and table regions among an area's components: the components are
// sorted into text-sized ones (`outlines`), small ones (`smallOutlines`) and
// picture candidates (`pictures`); candidates are confirmed, merged and
// finally kept as pictures, turned into table regions (`tables`) or dropped.
// Every step returns 1, or -111 when memory runs out (the lists stay
// consistent then).
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct Outline;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Forms of a table region (its mark): which of its bands are lined. A region
// framed by ruled lines whose inner rules are dotted has them lined by its
// dotted rules.
enum TableForm : std::int16_t {
    kUnlined = 1,
    kColumnsLined = 2,
    kRowsLined = 3,
    kRowsAndColumnsLined = 4,
    kLinedByDottedRules = 5,
};

// Picture marks: a confirmed picture and a candidate.
inline constexpr std::int16_t kPictureConfirmed = 552;
inline constexpr std::int16_t kPictureCandidate = 553;

// Picture candidates among the components of the 1/8 reduced page (scaled
// back to page coordinates): the list keeps those of picture size that the
// area classifier takes for pictures, grown over touching tall neighbours,
// with mark 553 and their pixel counts scaled to the page.
int selectPictureOutlines(Outline** reducedList, LayoutContext& context);

// Picture candidates of the context's area from its 1/8 reduction (made into
// *reducedImage when that has no bits yet; the caller frees it): components
// of the reduction chosen by selectPictureOutlines, with class 101 and mark
// 0, given their places in the first list by mergePictureOutlines. Returns
// 1, 0 (too many components), -111, or the image library's result.
int findPicturesOnReducedImage(LayoutContext& context, CPICT_INFO* reducedImage);

// Table areas: long rules go, large or picture-classed components become
// pictures, small ones go to `smallOutlines`.
int separatePicturesInTable(LayoutContext& context);

// Other areas: large components are confirmed as pictures by their density
// or the area classifier, then the components are sorted as in a table area.
int separatePictures(LayoutContext& context);

// The picture separation of the ruled-line search over a whole page. Unless
// the area is a page being prepared (fixedArea 2), large components that are
// solid or that the classifier confirms as pictures swallow the components
// inside them. Then line-like and page-sized components go, large ones and
// those of a picture class move to `pictures` (class 101, mark 552 when
// they had it, 553 otherwise), solid patches go and small components move to
// `smallOutlines`.
int separatePicturesForKeisen(LayoutContext& context);

// Confirms small candidates holding no character-sized components and merges
// pictures lying close together.
int confirmSmallPictures(LayoutContext& context);

// Unconfirmed pictures grow over the components overlapping them.
int growPicturesOverComponents(LayoutContext& context);

// Merges pictures of `list` (the context's `pictures`) that are near-duplicates
// (every edge within 2 mm), then neighbours within 2 mm whose union stays
// within 100 mm both ways; each merged picture is classified again and, when
// confirmed, marked 552 with the components inside it removed from
// `outlines`. Every picture ends with class 101.
int mergePictures(Outline* list, LayoutContext& context);

// Table test of a rectangle: kAreaKindTextLines with the form (1 no lines,
// 2 columns lined, 3 rows lined, 4 both) or kAreaKindText. Unless the area
// was laid out with its ruled lines (layoutOpt1), the lining comes from a
// trial table layout of the rectangle, which also measures its writing
// direction into *direction (may be null). Returns 1, or -111.
int decideTable(std::int16_t* kind, std::int16_t* form, const LayoutRect& rect, const LayoutContext& context,
                std::uint8_t* direction = nullptr);

// Whether ruled separators run across the whole rectangle in three or more
// rows and three or more columns (a frame with inner lines both ways).
bool isRuledGrid(const LayoutRect& rect, const LayoutContext& context);

// Reads the character boxes of the components' members lying inside the
// rectangle: kAreaKindText when they read well or are too many to read,
// kAreaKindPicture when there are none or they read badly; 0 (undecided) when no
// reader is attached. Returns 1, or -111 when a read fails.
int textOrPictureByRecognition(std::int16_t* kind, const LayoutContext& context, const LayoutRect& rect);

// Each picture is kept (class 101 or 104), made a table region of `tables`
// or dropped, with the components and separators it covers.
int classifyPictures(LayoutContext& context);

}  // namespace ostrane
