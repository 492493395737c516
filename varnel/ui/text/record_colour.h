// The colour a character of the text is drawn in under the text window's
// colour mode; the plain and the layout display draw alike.
#pragma once

#include <QColor>

#include "textchar.h"                // for TextChar
#include "ui/text/text_view_host.h"  // for TextColors

namespace varnel::text {

// The colour of class colour index (a character class, the tab or the
// line-feed mark) in the colour table.
QColor ClassColour(const TextColors& colors, int index);

// A character's colour: the text colour, its class's, its analysis mark's
// or the colour recognition gave its letter. previous is the colour of the
// character before, which a full-width space and a character of no class
// keep.
QColor RecordTextColour(const TextChar& record, const TextColors& colors, const QColor& previous);

}  // namespace varnel::text
