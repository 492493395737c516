// Pages rendered by tools/render_pages with their exact character boxes, and
// where those characters land in a layout result.
#pragma once

#include <string>
#include <vector>

struct Fld;
struct LayoutResult;

struct CharBox {
    int left, top, right, bottom;
    int line;  // of the rendered text: line 0 is the first (the title when there is one)
    int row, col;  // of a table's cell; -1 elsewhere
};

struct RenderedPage {
    std::string tiff;
    std::vector<CharBox> chars;  // in reading order
};

// The variable's value, or "" (tests get their folders through ctest).
std::string testEnv(const char* name);

// Renders text (one paragraph a line) as a horizontal A5 page named name in
// <bin>/<folder>, with the renderer's extra options; empty on failure.
RenderedPage renderPage(const std::string& folder, const std::string& name, const std::string& text,
                        const std::string& options);

// The result's text fields in their order.
std::vector<const Fld*> fieldsOf(const LayoutResult& result);

// Index of the field whose line boxes hold the character's centre, or -1.
int fieldOf(const CharBox& c, const std::vector<const Fld*>& fields);
