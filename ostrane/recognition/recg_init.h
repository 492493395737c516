// Preparing a recognition record for a single-box reading.
#pragma once

struct Recg;

namespace ostrane {

// Clears the box rectangle, the ten codes and scores, candBytes, candSizes,
// candCount, segMark and the two values after it (segValue, charFlags); the
// links, alternatives and typeface classes are left alone. Returns 1.
int initRecg(Recg* record);

}  // namespace ostrane
