// One field of a page (area, text block, table cell, separator or picture): a
// node of a circular, doubly linked Fld list with a head record. Native layout
// in memory; the field file's forms are written by the record serialiser.
#pragma once

#include <cstdint>

#include "fld_attr.h"  // for FldAttr, held by value

struct FldLine;
struct Recg;

struct Fld {
    Fld* prev;
    std::int32_t left, top, right, bottom;  // inclusive rectangle in page pixels
    std::int32_t order;                     // reading order 1..n; in a table cell the row from 1
    std::int32_t column;                    // -1 ordinary field; in a table cell the column from 1
    std::int32_t cellLeft, cellTop, cellWidth, cellHeight;  // grid box of a table cell
    std::int16_t hAlign, vAlign;            // text position in a cell: 0 left/top, 1 centre, 2 right/bottom
    std::int16_t mergeGroup;                // cells of one merged cell share a non-zero number
    std::int16_t borderTop, borderRight, borderBottom, borderLeft;  // separator origin bits per side
    std::int16_t lineWeight;                // separator field: thickness of its ruled line
    std::int16_t weightTop, weightRight, weightBottom, weightLeft;
    std::int16_t charWidth, charHeight, charGap, lineHeight;
    std::int16_t meanScore;                 // mean candidate score, lower is better; 0 when not recognised
    std::int16_t laidOut;                   // 0 still to be laid out, 1 laid out
    std::int16_t selected;                  // the program's area selection: 1 selected
    FldAttr attr;
    Recg* recgs;                            // character boxes (fixed-character areas, first-sentence search)
    FldLine* lines;                         // text lines
    Fld* cells;                             // cells of a table or group field (class 'f')
    Fld* exclusions;                        // rectangles excluded from recognition
    Fld* next;
};
