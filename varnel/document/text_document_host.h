// What the text document asks of the application and the main window while
// it takes recognition results: messages, the page list, and the engine the
// results came from.
#pragma once

#include "document/document_host.h"  // for DocumentHost

namespace varnel::document {

class TextDocumentHost : public DocumentHost {
public:
    virtual int engineMode() const = 0;           // 0 Japanese, 1 multilingual, 2 Asian languages
    virtual int recognitionLanguage() const = 0;  // RecgLanguageCode of the main window
    virtual int engineNumber() const = 0;         // the Japanese engine's kind
};

}  // namespace varnel::document
