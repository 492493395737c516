// The window tests link the screen code and hand its calls to the library,
// as the library's loader does with the module in a program.
#include "api/screen.h"
#include "api/window_classes.h"  // the classes the library registers when it is loaded

extern "C" const ostrane::ScreenCalls* ostraneScreenCalls();

namespace {

[[maybe_unused]] const bool handedOver = (ostrane::useScreenCalls(ostraneScreenCalls()), true);
[[maybe_unused]] const bool registered = ostrane::registerWindowClasses(nullptr);

}  // namespace
