// The five field lists of one layout: the current result of the library and
// each slot of its history.
#pragma once

struct Fld;

struct LayoutResult {
    Fld* inputFlds;       // areas handed to layout
    Fld* blockFlds;       // laid-out text, figures and tables with their cells
    Fld* horzSeparators;
    Fld* vertSeparators;
    Fld* erasedLines;     // rectangles where ruled lines were cut out of text
};
