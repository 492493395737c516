// The order of automation calls: calls arriving at random moments (also
// from inside a running call, whose progress pumps events), modal dialogs
// opening and closing, and the idle signal that serves waiting calls, in
// the order the input gives. No call may start inside another or under a
// dialog, and every call is served once, in the order it came.
#include <cstdlib>
#include <vector>

#include "app/automation_calls.h"
#include "fuzz_input.h"

namespace {

enum Step : std::uint8_t { kArrive, kToggleDialog, kIdle, kEndCall, kStepKinds };

class Walk {
public:
    Walk(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    void run() {
        while (at_ < size_) step(false);
        // The user closes the dialog; the program goes idle once more.
        dialog_ = false;
        if (!calls_.serveWaiting()) std::abort();
        if (served_ != arrived_) std::abort();
    }

private:
    // One step; inside a running call, kEndCall ends it.
    bool step(bool insideCall) {
        switch (data_[at_++] % kStepKinds) {
            case kArrive: arrive(); break;
            case kToggleDialog: dialog_ = !dialog_; break;
            case kIdle:
                // The idle signal comes inside a call's pump too: it must not serve there.
                if (!calls_.serveWaiting() && calls_.ready()) std::abort();
                break;
            default: return insideCall;
        }
        return false;
    }

    void arrive() {
        const int id = static_cast<int>(arrived_.size());
        arrived_.push_back(id);
        const auto call = [this, id] {
            if (running_ || dialog_) std::abort();
            running_ = true;
            served_.push_back(id);
            // The call pumps events until the input ends it.
            while (at_ < size_ && !step(true)) {
            }
            running_ = false;
        };
        if (calls_.mustWait())
            calls_.wait(call);
        else
            calls_.serve(call);
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool dialog_ = false;
    bool running_ = false;
    varnel::AutomationCalls calls_{[this] { return dialog_; }};
    std::vector<int> arrived_, served_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Walk(data, size).run();
    return 0;
}
