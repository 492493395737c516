/*
 * Converts output type codes to and from indexes in one table; moving or inserting entries would
 * change what stored positions mean.
 */
#include "base/save_formats.h"

#include <algorithm>
#include <array>

namespace varnel::document {

namespace {

// Positions of the settings value "ﾃｷｽﾄ種別".
constexpr std::array kStoredOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 92, 12, 94, 14, 101, 102, 103, 104, 15, 106};

}  // namespace

int SaveFormatFromPosition(int position) {
    if (position < 0 || position >= static_cast<int>(kStoredOrder.size())) return kKindText;
    return kStoredOrder[static_cast<std::size_t>(position)];
}

int PositionFromSaveFormat(int kind) {
    const auto it = std::find(kStoredOrder.begin(), kStoredOrder.end(), kind);
    // A kind outside the table, such as kKindRtf97, gives 0, the position of kKindText.
    return it == kStoredOrder.end() ? 0 : static_cast<int>(it - kStoredOrder.begin());
}

}  // namespace varnel::document
