// The text view's side of finding and replacing: where a search starts,
// selecting what was found, and the replacements through the editing
// engine, whose undo record takes them back.
#include <span>

#include "ui/text/text_view.h"

namespace varnel::text {

namespace {

// The selection is a run of doubtful (or rejected) characters that find next passes.
bool isMarkedRun(std::span<const TextChar> records, int start, int end, SearchKind kind) {
    if (start >= end) return false;
    int position = 0;
    int length = 0;
    // Cutting the records at end keeps a longer run from being measured past the selection, so
    // that the lengths can agree.
    return FindMarkedRun(records.first(static_cast<std::size_t>(end)), start, true, kind, position, length) &&
           position == start && length == end - start;
}

}  // namespace

// Only a typed search needs the stored characters; other searches match with an empty set.
document::StoredCharacters COcrTxView::searchCharacters(const TextSearchState& state) const {
    return state.searchTyped.empty() ? document::StoredCharacters{} : recordCharacters();
}

// Selects the next hit, or returns false with the selection untouched. It does not wrap by itself:
// the caller starts again from the far end with wrapStart.
bool COcrTxView::FindFrom(TextSearchState& state, const std::vector<ReplaceListEntry>& list, bool wrapStart) {
    const std::vector<TextChar>& records = m_engine->records();
    const int count = m_engine->recordCount();
    const EditState& s = m_engine->state();
    const int step = state.searchDown ? 1 : -1;
    int from = wrapStart ? (state.searchDown ? 0 : count - 1) : s.caret;
    const document::StoredCharacters characters = searchCharacters(state);
    if (!wrapStart && s.selStart < s.selEnd) {
        const bool runSearch = state.kind != kFindText;
        const int length = s.selEnd - s.selStart;
        const bool passMatch = runSearch ? isMarkedRun(records, s.selStart, s.selEnd, state.kind)
                                         : length == SearchMatchAt(records, characters, s.selStart, state);
        // A selection that is itself a hit is passed, or it would be found again. With a hit at 5
        // to 8 and the caret at 5, a text search goes on from 6 down or 4 up, so overlapping hits
        // still count; a downward run search goes on from 8.
        if (passMatch) from = runSearch && state.searchDown ? s.selEnd : s.caret + step;
    }
    if (from < 0 || from >= count) return false;
    int position = -1;
    int length = 0;
    if (state.kind != kFindText) {
        if (!FindMarkedRun(records, from, state.searchDown, state.kind, position, length)) return false;
    } else if (state.listMode) {
        const int entry = FindReplaceListEntry(records, from, state.searchDown, list, position);
        if (entry < 0) return false;
        // The entry found is written into state because ReplaceFound gets no list and works from
        // these fields.
        state.search = list[static_cast<std::size_t>(entry)].search;
        state.replace = list[static_cast<std::size_t>(entry)].replace;
        // An emptied searchTyped also makes searchCharacters return an empty set for this entry's
        // later matching.
        state.searchTyped.clear();
        state.replaceTyped.clear();
        length = static_cast<int>(state.search.size());
    } else {
        position = FindSearchText(records, characters, from, state, length);
        if (position < 0) return false;
    }
    m_engine->select(position, position + length, position);
    m_engine->setAnchor(position);
    m_engine->ensureCaretVisible();
    afterEdit();
    return true;
}

// Gives 1 after a replacement, 0 when the selection is not a match, and -1 when the engine's edit
// returns 0.
int COcrTxView::ReplaceFound(const TextSearchState& state) {
    const EditState& s = m_engine->state();
    const int start = s.selStart;
    const int length = s.selEnd - s.selStart;
    const document::StoredCharacters characters = searchCharacters(state);
    // The selection may have changed since the find, so it must match again at its full length.
    if (length == 0 || length != SearchMatchAt(m_engine->records(), characters, start, state)) return 0;
    m_engine->select(start, start + length, start);
    if (m_engine->replaceSelectionInPlace(BuildReplacementRecords(ReplacementAt(state, characters, start))) == 0) {
        afterEdit();
        return -1;
    }
    setModified();
    afterEdit();
    return 1;
}

int COcrTxView::ReplaceAll(const TextSearchState& state, const std::vector<ReplaceListEntry>& list) {
    const std::vector<TextChar>& records = m_engine->records();
    // An empty text has no last record to leave out, and size() - 1 would wrap round to a huge
    // count.
    if (records.empty()) return 0;
    const ReplaceAllResult result = ReplaceAllInText(std::span(records).first(records.size() - 1), state, list,
                                                     m_engine->state().caret, searchCharacters(state));
    if (result.replacements == 0) return 0;
    if (m_engine->replaceWholeText(result.text, result.caret) == 0) {
        m_engine->setCaret(0);
        m_host.showWarning(kMsgCannotEdit);
        afterEdit();
        return -1;
    }
    setModified();
    afterEdit();
    return result.replacements;
}

}  // namespace varnel::text
