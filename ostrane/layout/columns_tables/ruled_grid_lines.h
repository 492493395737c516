// Column and row entries of a table area (the context's vLines and hLines)
// from its ruled separators, with borders at the edges of its text
// (textExtent), and the pruning of entries too close to each other, beside
// a ruled line or through the text. Each returns 1.
// Notes:
//  1. Two neighbouring entries closer than the merge distance with no block
//     between them are reduced to one: white (10), then column-start (20)
//     entries go first; a border (40) keeps both; otherwise the later one
//     goes unless it is the user's. The kind rules apply only below the
//     merge distance, also with the column-gap option.
#pragma once

namespace ostrane {

struct LayoutContext;

// White columns (rows) between the blocks, with blocks on both sides, become
// white entries (kind 10).
int findWhiteColumns(LayoutContext& context);
int addWhiteRowLines(LayoutContext& context);
// Vertical ruled separators across the text become column entries (kind 30).
int addRuledColumnsAndBorders(LayoutContext& context);
// Entries beside a ruled column entry, with no block centre between, go.
int dropColumnsBesideRules(LayoutContext& context);
// Horizontal ruled separators across the text become row entries (kind 30).
int rowLinesFromSeparators(LayoutContext& context);
// Column (row) entries found from text or white space that cut through the
// middle of more than a fifth as many blocks as there are rows (columns) go.
int dropColumnsThroughBlocks(LayoutContext& context);
int dropRowLinesThroughText(LayoutContext& context);
// Row entries beside a ruled row entry, with no block centre between, go;
// with attribute byte 22 the text's top and bottom close the rows.
int dedupeRowLines(LayoutContext& context);

}  // namespace ostrane
