// The recognised text of the picture's areas as RTF in memory, for a drag
// of the text out to another program in its rich text form: the page's
// blocks as paragraphs in their line pitch (plain form) or as text boxes at
// their places (shape form), tables as RTF tables, on A4 or on the
// selection's own paper.
#pragma once

#include <string>
#include <vector>

#include "output/rtf_runs.h"  // for RtfPageText

namespace varnel::document {
class PackedDib;
}

namespace varnel::writers::rtf {

struct DragRtfRequest {
    RtfPageText text;       // records with their line boundaries' rectangle ranges marked
    int dpi = 400, width = 0, height = 0;
    bool shapes = false;    // text boxes at the blocks' places rather than paragraphs
    std::string face;       // the document's Western face (UTF-8) and its character set
    int charset = 128;
    int engineMode = 0;
    // The page image and its figure areas, placed as pictures behind the
    // boxes (shape form only).
    const document::PackedDib* picture = nullptr;
    std::vector<TextRect> figures;
};

std::string MakeRtfData(const DragRtfRequest& request);

}  // namespace varnel::writers::rtf
