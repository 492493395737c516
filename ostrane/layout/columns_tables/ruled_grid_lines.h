// Column and row entries of a table area (the context's vLines and hLines)
// from its ruled separators, with borders at the edges of its text
// (textExtent) and the pruning of entries too close to each other or beside
// a ruled line. Each returns 1.
// Notes:
//  1. Two neighbouring entries closer than the merge distance with no block
//     between them are reduced to one: white (10), then column-start (20)
//     entries go first; a border (40) keeps both; otherwise the later one
//     goes unless it is the user's. The kind rules apply only below the
//     merge distance, also with the column-gap option.
#pragma once

namespace ostrane {

struct LayoutContext;

// Vertical ruled separators across the text become column entries (kind 30).
int addRuledColumnsAndBorders(LayoutContext& context);
// Entries beside a ruled column entry, with no block centre between, go.
int dropColumnsBesideRules(LayoutContext& context);
// Horizontal ruled separators across the text become row entries (kind 30).
int rowLinesFromSeparators(LayoutContext& context);

}  // namespace ostrane
