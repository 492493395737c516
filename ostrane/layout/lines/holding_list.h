// Records set aside from a list while one band of it is chained (strings by
// height, vertical lines by width). They go back to the end of the list
// whatever happens, so that no record is lost on a failure.
#pragma once

#include "records/circular_list.h"  // for list::unlink, list::linkBefore
#include "records/outline.h"        // for ensureOutlineList, appendOutlineList

namespace ostrane {

class HoldingList {
public:
    explicit HoldingList(Outline** list) : list_(list) {}
    ~HoldingList() { appendOutlineList(&head_, list_); }
    HoldingList(const HoldingList&) = delete;
    HoldingList& operator=(const HoldingList&) = delete;

    // Returns 1, or -111 when the holding head cannot be made.
    int create() { return ensureOutlineList(&head_); }
    // Moves the record from its list to the end of the held ones.
    void take(Outline* record) {
        list::unlink(record);
        list::linkBefore(head_, record);
    }

private:
    Outline** list_;
    Outline* head_ = nullptr;
};

}  // namespace ostrane
