// The Japanese path of the engine choice: the recognition driver over a run
// of Japanese or GBK fields (line segmentation, bracket pass, spaces, line
// feeds and ruby).
#pragma once

struct CPICT_INFO;
struct Fld;
struct LayoutResult;

namespace ostrane {

// Recognises count fields from first on (the cells of group fields one by
// one) and stores their mean scores.
// Returns 1, 99 when the user stopped, -3 when the engine kind (10 or 11)
// needs the gray image and there is none, or the first engine result below 1.
int recognizeJapaneseGroup(Fld* first, const CPICT_INFO* layoutImage, int count, LayoutResult* layoutResult, int mode,
                           const CPICT_INFO* grayImage);

}  // namespace ostrane
