// A zip package (the container of DOCX, PPTX, XPS and EPUB files) built in
// memory over libzip.
#pragma once

#include <deque>
#include <string>

namespace varnel::writers::office {

class ZipPackage {
public:
    // Parts are kept in the order they are added. A stored part is not
    // compressed (EPUB's "mimetype" must be the first part and stored).
    void add(const std::string& name, std::string bytes, bool stored = false);
    bool has(const std::string& name) const;
    // Builds the archive; empty when libzip fails.
    std::string archive() const;

private:
    struct Part {
        std::string name, bytes;
        bool stored = false;
    };
    std::deque<Part> parts_;
};

}  // namespace varnel::writers::office
