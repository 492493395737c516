/*
 * Runs the postponed client calls oldest first, stopping once the program is busy again.
 */
#include "app/automation_calls.h"

namespace varnel {

bool AutomationCalls::serveWaiting() {
    while (!waiting_.empty() && ready()) {
        std::function<void()> call = std::move(waiting_.front());
        waiting_.pop_front();
        serve(call);
    }
    return waiting_.empty();
}

}  // namespace varnel
