// The order in which the automation server serves its client's calls: one
// at a time, in the order they came. A call that arrives while another runs
// (a long call pumps events through its progress box, and the bus delivers
// the next call among them) or while a modal dialog is open waits its turn,
// and is served once the program is ready again; so no call ever runs
// inside another or under a dialog.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace varnel {

class AutomationCalls {
public:
    // dialogOpen answers whether a modal dialog is open now.
    explicit AutomationCalls(std::function<bool()> dialogOpen) : dialogOpen_(std::move(dialogOpen)) {}

    // No call runs and no modal dialog is open.
    bool ready() const { return !serving_ && !dialogOpen_(); }
    // Whether a call arriving now must wait: it is not ready, or calls that
    // came earlier wait.
    bool mustWait() const { return !ready() || !waiting_.empty(); }
    void wait(std::function<void()> call) { waiting_.push_back(std::move(call)); }
    std::size_t waitingCount() const { return waiting_.size(); }
    bool serving() const { return serving_; }

    // Runs call as the call being served and answers what it answers.
    template <class Call>
    auto serve(Call&& call) {
        const Serving scope(serving_);
        return std::forward<Call>(call)();
    }
    // Serves the waiting calls in order while the program is ready; true
    // when none is left waiting.
    bool serveWaiting();

private:
    // Marks a call as running for its whole extent.
    class Serving {
    public:
        explicit Serving(bool& flag) : flag_(flag) { flag_ = true; }
        ~Serving() { flag_ = false; }
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;

    private:
        bool& flag_;
    };

    std::function<bool()> dialogOpen_;
    std::deque<std::function<void()>> waiting_;
    bool serving_ = false;
};

}  // namespace varnel
