// The window tests link the screen code and hand its calls to the library,
// as the library's loader does with the module in a program.
#include "api/screen.h"

extern "C" const ostrane::ScreenCalls* ostraneScreenCalls();

namespace {

[[maybe_unused]] const bool handedOver = (ostrane::useScreenCalls(ostraneScreenCalls()), true);

}  // namespace
