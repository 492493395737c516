// The text-or-picture classifier that string building and the block filters
// ask. The library installs classifyArea (layout/area_classifier.h) when it
// initialises its layout tables; tests may install a scripted one. With none
// installed wide picture components are never taken into strings.
#pragma once

#include <cstdint>

#include "records/outline.h"  // for ClassifierKind, the kinds the classifier gives

struct CPICT_INFO;

namespace ostrane {

struct LayoutRect;

// kind out: the area kind of the rectangle; scoreA, scoreB out: its scores.
// Returns 1, or -111 when memory runs out.
using AreaClassifier = int (*)(std::int16_t* kind, const CPICT_INFO* image, const LayoutRect& rect,
                               double* scoreA, double* scoreB);

// Installs the classifier (null removes it); returns the previous one.
AreaClassifier setStringAreaClassifier(AreaClassifier classifier);
// The installed classifier, or null; the block filters ask it too.
AreaClassifier installedAreaClassifier();

}  // namespace ostrane
