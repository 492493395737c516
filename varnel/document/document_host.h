// What the page and document model asks of the application and its main
// window: messages to the user, and the page list that mirrors the store.
#pragma once

#include <string>

namespace varnel::document {

enum class MessageIcon { kError, kWarning, kInformation };

class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    // Shown only while the application shows messages; the caller reports
    // the failure by its result either way.
    virtual void showMessage(const std::string& text, MessageIcon icon) = 0;
    // A page gained or lost a recognition result: the page store and the
    // main window's page list follow.
    virtual void addPageResult(int pageId) = 0;
    virtual void removePageResult(int pageId) = 0;
};

}  // namespace varnel::document
