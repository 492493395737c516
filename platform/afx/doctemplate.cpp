/*
 * Keeps each template's open documents in a vector that owns them. OpenDocumentFile makes and
 * prepares a document before storing it, and the raw pointers handed out stay valid until that
 * document is erased. A closing document goes back through its template pointer to be erased.
 */
#include "doctemplate.h"

#include <algorithm>
#include <filesystem>

void CDocument::SetTitle(LPCTSTR title) { m_strTitle = title != nullptr ? title : ""; }

void CDocument::SetPathName(LPCTSTR path, BOOL) {
    m_strPathName = path != nullptr ? path : "";
    // "/a/b.txt" gives the title "b.txt"; a null path clears both texts.
    SetTitle(std::filesystem::path(m_strPathName).filename().string().c_str());
}

void CDocument::OnCloseDocument() {
    if (m_pDocTemplate != nullptr) m_pDocTemplate->removeDocument(this);  // destroys this
}

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory makeDocument)
    : m_nIDResource(resourceId), m_makeDocument(std::move(makeDocument)) {}

CDocTemplate::~CDocTemplate() = default;

CDocument* CDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL) {
    if (!m_makeDocument) return nullptr;
    std::unique_ptr<CDocument> document = m_makeDocument();
    if (!document) return nullptr;
    // Set before OnNewDocument, so that an override can already reach its template.
    document->m_pDocTemplate = this;
    if (path == nullptr) {
        // A refused document is destroyed on return and never enters the list.
        if (!document->OnNewDocument()) return nullptr;
    } else {
        document->SetPathName(path, FALSE);
    }
    m_documents.push_back(std::move(document));
    return m_documents.back().get();
}

void CDocTemplate::CloseAllDocuments() { m_documents.clear(); }

POSITION CDocTemplate::GetFirstDocPosition() const { return firstPosition(m_documents); }

CDocument* CDocTemplate::GetNextDoc(POSITION& position) const { return nextAtPosition(m_documents, position); }

void CDocTemplate::removeDocument(CDocument* document) {
    const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                    [document](const auto& held) { return held.get() == document; });
    if (found != m_documents.end()) m_documents.erase(found);
}
