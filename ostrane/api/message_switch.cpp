#include "api/message_switch.h"

#include "ostrane/ostrane.h"

namespace {
int messageSwitch = 1;  // boxes appear until the program says otherwise
}

namespace ostrane {
bool messagesEnabled() { return messageSwitch != 0; }
}  // namespace ostrane

extern "C" int ShowMessage(int enabled) {
    messageSwitch = enabled;
    return enabled;
}
