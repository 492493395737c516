// Documents and document templates. A template is named by its resource id
// and makes documents of one class; the application keeps its templates in
// the order they were added, and each template its open documents. Frames
// and views of a document are not made here yet: a template makes the
// document alone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmdtarget.h"  // for CCmdTarget

struct __POSITION;
// A place in a template's or the application's list; nullptr past the end.
using POSITION = __POSITION*;

class CDocTemplate;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override = default;

    // UTF-8 texts.
    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR title);
    const std::string& GetPathName() const { return m_strPathName; }
    // Also sets the title to the path's file name; addToRecentList is kept
    // for callers and asks nothing of the recent-file list yet.
    virtual void SetPathName(LPCTSTR path, BOOL addToRecentList = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // The document's contents for a new, empty document; FALSE refuses it.
    virtual BOOL OnNewDocument() { return TRUE; }
    virtual void OnCloseDocument();

private:
    friend class CDocTemplate;
    std::string m_strTitle;
    std::string m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
};

class CDocTemplate : public CCmdTarget {
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;

    // resourceId names the template's menus and strings; makeDocument
    // creates an empty document of the template's class.
    CDocTemplate(UINT resourceId, DocumentFactory makeDocument);
    ~CDocTemplate() override;

    UINT GetResourceId() const { return m_nIDResource; }

    // A new document (path nullptr: OnNewDocument; else named after path);
    // nullptr when the template cannot make one or the document refused.
    virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE);
    // Closes and destroys every document of the template.
    void CloseAllDocuments();

    POSITION GetFirstDocPosition() const;
    CDocument* GetNextDoc(POSITION& position) const;
    int GetDocumentCount() const { return static_cast<int>(m_documents.size()); }

private:
    friend class CDocument;
    void removeDocument(CDocument* document);

    UINT m_nIDResource;
    DocumentFactory m_makeDocument;
    std::vector<std::unique_ptr<CDocument>> m_documents;
};

// Positions in a list by index: index + 1, so that the first is not null.
inline POSITION positionOfIndex(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
inline size_t indexOfPosition(POSITION position) { return reinterpret_cast<size_t>(position) - 1; }

// The first position of a list of owned objects; nullptr when it is empty.
template <typename List>
POSITION firstPosition(const List& list) {
    return list.empty() ? nullptr : positionOfIndex(0);
}

// The object at position, advancing position (nullptr past the last).
template <typename List>
auto nextAtPosition(const List& list, POSITION& position) -> decltype(list.front().get()) {
    if (position == nullptr) return nullptr;
    const size_t index = indexOfPosition(position);
    if (index >= list.size()) {
        position = nullptr;
        return nullptr;
    }
    position = index + 1 < list.size() ? positionOfIndex(index + 1) : nullptr;
    return list[index].get();
}
