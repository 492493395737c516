/*
 * Renders test pages by running a Python script through the shell, then relates the character
 * boxes it wrote to the fields of a layout result. fieldsOf flattens the result's circular field
 * list into a vector, and fieldOf returns an index into that vector. The vector holds borrowed
 * pointers, so the result must outlive it.
 */
#include "rendered_page.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fld.h"
#include "fld_line.h"
#include "layout_result.h"

namespace fs = std::filesystem;

std::string testEnv(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

RenderedPage renderPage(const std::string& folder, const std::string& name, const std::string& text,
                        const std::string& options) {
    const fs::path dir = fs::path(testEnv("VARNEL_BIN_DIR")) / folder;
    fs::create_directories(dir);
    const fs::path textFile = dir / (name + ".source.txt");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the renderer starts.
    std::ofstream(textFile) << text;
    const std::string command = "/usr/bin/python3 " + testEnv("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind horizontal --page a5 --text " +
                                textFile.string() + " --out " + dir.string() + " --name " + name + " " + options +
                                " >/dev/null 2>&1";
    RenderedPage page;
    // Nothing is filled in yet, so a failed run shows as an empty tiff path.
    if (std::system(command.c_str()) != 0) return page;
    page.tiff = (dir / (name + ".tif")).string();
    std::ifstream boxes(dir / (name + ".boxes.tsv"));
    std::string row;
    std::getline(boxes, row);  // header
    while (std::getline(boxes, row)) {
        std::istringstream fields(row);
        std::string character;
        CharBox b{};
        fields >> character >> b.left >> b.top >> b.right >> b.bottom >> b.line >> b.row >> b.col;
        page.chars.push_back(b);
    }
    return page;
}

std::vector<const Fld*> fieldsOf(const LayoutResult& result) {
    std::vector<const Fld*> fields;
    if (result.blockFlds == nullptr) return fields;
    // The head is a sentinel without a field of its own: the walk starts after it and ends on
    // returning to it.
    for (const Fld* f = result.blockFlds->next; f != result.blockFlds; f = f->next) fields.push_back(f);
    return fields;
}

int fieldOf(const CharBox& c, const std::vector<const Fld*>& fields) {
    const int x = (c.left + c.right) / 2;
    const int y = (c.top + c.bottom) / 2;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FldLine* lines = fields[i]->lines;
        if (lines == nullptr) continue;
        for (const FldLine* l = lines->next; l != lines; l = l->next) {
            // Edges are inclusive, and the first match wins where line boxes overlap.
            if (x >= l->left && x <= l->right && y >= l->top && y <= l->bottom) return static_cast<int>(i);
        }
    }
    return -1;
}
