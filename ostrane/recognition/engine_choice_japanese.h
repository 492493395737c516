// The Japanese path of the engine choice: the recognition driver over a run
// of Japanese or GBK fields. This is the one seam the full driver (line
// segmentation, bracket pass, spaces and line feeds) replaces.
#pragma once

struct CPICT_INFO;
struct Fld;
struct LayoutResult;

namespace ostrane {

// Recognises count fields from first on (the cells of group fields one by
// one) and stores their mean scores.
// Returns 1, 99 when the user stopped, -3 when the engine kind (10 or 11)
// needs the gray image and there is none, or the first engine result below 1.
// Notes:
//  1. Until the line segmentation is built, each text field is read as a
//     whole by the engine's field recognition, which finds its own
//     character boxes in lines without segmentation boxes.
int recognizeJapaneseGroup(Fld* first, const CPICT_INFO* layoutImage, int count, LayoutResult* layoutResult, int mode,
                           const CPICT_INFO* grayImage);

}  // namespace ostrane
