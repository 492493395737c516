// Filtering the blocks of the horizontal pipeline: dotted leaders, rules and
// specks among the lines, text inside pictures and figures, and the extent of
// the area's text that the column search reads. The blocks are the
// three-level trees of the context's `outlines` list (blocks, lines, boxes).
// Each operation returns 1, or -111 when memory runs out or the area
// classifier fails; deletions made before a failure stay.
#pragma once

namespace ostrane {

struct LayoutContext;

// Deletes the lines at most two characters high made of many tiny boxes (more
// than six at most smallOutlineSize per character pitch), and the specks not
// higher than smallBlockSize nor twice as wide; then refits the blocks.
int dropDottedLines(LayoutContext& context);

// Deletes the lines narrower or lower than 0.3 mm that the classifier calls
// pictures; then refits the blocks.
int dropThinFigureLines(LayoutContext& context);

// Deletes the lines with a box list none of whose boxes is taller than
// 0.7 mm (an empty box list included); then refits the blocks, which also
// removes lines without boxes.
int dropLinesWithoutTallBox(LayoutContext& context);

// Deletes the lines that are litter of a page edge or a spread's fold: lines
// whose boxes are all at most half a character thin across one direction
// (specks, and strokes of any length) and that stand clear of the text lines,
// none within a character of them, or none overlapping them where they hold
// a flat stroke longer than 1.5 characters (a page's top or bottom edge).
// With the page image, a box longer than a character and twice as long as
// across also counts as thin when at most a tenth of its columns (rows)
// cross a black run longer than half a character: an edge at a slant, or the
// stacked edges of sheets.
// Kept as text: a lone stroke of a character's length (between half and 1.5
// characters: "1", "ー") at least 0.15 mm thick on average, pieces that
// together are thicker than half a character both ways, a character long one
// way and at most three characters long both ways (a faint page number, or
// one of half-wide digits), a row of three or more small marks ("* * *");
// specks beside them do not count. Then refits the
// blocks. Works on the lines of either direction.
int dropEdgeLitterLines(LayoutContext& context);

// Sets the context's textExtent to the bounding box of the text-shaped blocks
// (of every block and separator in table areas), or to areaRect when nothing
// counts or the area asks for its whole rectangle. Outside table, alphabetic
// and guided-binarisation areas it then deletes the blocks the classifier
// calls pictures, except those of text size that overlap the extent.
int measureTextExtent(LayoutContext& context);

// Deletes the blocks lying inside a picture grown by half a line height: the
// small ones at once, the others when the classifier calls them pictures.
// Every block's kind word is cleared; the blocks looked at keep kind word 1.
int dropBlocksInPictures(LayoutContext& context);

// For every unconfirmed picture the classifier calls a figure: deletes the
// blocks inside it that are pictures, or that together cover less than a
// tenth of a figure smaller than 2.4 inch both ways; removes the separators
// that overlap it.
int dropBlocksInFigures(LayoutContext& context);

// Deletes the blocks lying strictly inside an unconfirmed picture that are
// narrower or lower than a line.
int dropSmallBlocksInPictures(LayoutContext& context);

}  // namespace ostrane
