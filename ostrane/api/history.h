// The layout history: the last ten layout states of the page, slot 0 the
// newest, kept in the library state beside the current result. A state is a
// deep copy of blockFlds, the separators and the erased lines.
#pragma once

namespace ostrane {

// Saves a deep copy of the current result as the newest state: the slots
// move down by one (the oldest is released), historyPosition becomes 0 and
// historyCount grows up to 10.
// Returns 0, or -111 when memory is short.
// Notes:
//  1. The copy is made before any slot moves, so a -111 leaves the history
//     exactly as it was.
int pushHistory();

// Makes the state of `slot` (0..9) the newest, as pushHistory does with the
// current result; the state also stays where it was, one slot further down.
// Returns 0 (also for a slot outside 0..9, which changes nothing), or -111
// with the history as it was.
int pushHistoryFrom(int slot);

// Replaces blockFlds, the separators and the erased lines of the current
// result with deep copies of the state in `slot` (0..9).
// Returns 1, or -111 with the current result as it was.
int restoreHistorySlot(int slot);

// Releases every slot; count and position become 0.
void clearHistory();

}  // namespace ostrane
