// The library-wide switch that lets warning boxes and progress windows appear.
#pragma once

namespace ostrane {
bool messagesEnabled();
}
