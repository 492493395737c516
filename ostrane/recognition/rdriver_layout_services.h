// The layout services the recognition driver calls: bracket re-recognition,
// line slant and shearing, and the layout of a sheared line. They sit in one
// replaceable table (tests put fakes in it); by default it holds layout's
// own slant support and the bracket pass.
#pragma once

struct CPICT_INFO;
struct Fld;
struct FldAttr;
struct FldLine;
struct LayoutResult;

namespace ostrane {

struct LayoutServices {
    // Re-reads poorly scored bracketed stretches of a field's lines; 1, or a
    // result below 1.
    int (*rerecognizeBracketedText)(Fld* field, const CPICT_INFO* image, const CPICT_INFO* grayImage);
    // The slant of a text line in whole degrees (0..40); below 1: no estimate.
    int (*estimateLineSlant)(const FldLine* line, const CPICT_INFO* image, int* degrees);
    // The line's image sheared upright into sheared (the image library's
    // descriptor, freed by the caller with ClearCPictInfo); 1 on success.
    int (*shearLineImage)(const FldLine* line, int degrees, const CPICT_INFO* image, CPICT_INFO* sheared);
    // Moves the character rectangles of a sheared line back to page
    // coordinates with origin (left, top); 1 on success.
    int (*shearLineCharRects)(FldLine* line, const CPICT_INFO* sheared, int degrees, int left, int top);
    // Lays out one text area covering the whole sheared image with the given
    // attributes into result; 1, or -111.
    int (*layOutShearedLine)(const FldAttr& attributes, CPICT_INFO* sheared, LayoutResult& result);
};

const LayoutServices& layoutServices();
// Puts services in place of the current table and returns the one replaced.
LayoutServices installLayoutServices(const LayoutServices& services);

}  // namespace ostrane
