// Small builders of fields, lines and character records, and the caller's
// output buffers, for the recognition output tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/layout_lists.h"  // for createFld, createLine, createRecg, freeFldList
#include "records/record_alloc.h"  // for newRecg
#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "recognition/recog_output.h"
#include "textchar.h"

namespace recognition_test {

struct Box {
    int left, top, right, bottom;
};

inline void setBox(auto& record, Box box) {
    record.left = box.left;
    record.top = box.top;
    record.right = box.right;
    record.bottom = box.bottom;
}

inline Fld* addField(Fld** list, Box box, std::uint8_t classCode, std::uint8_t areaType, std::int16_t language = 0,
                     int order = 1, int column = -1) {
    Fld* field = ostrane::createFld(list);
    setBox(*field, box);
    field->attr.classCode = classCode;
    field->attr.areaType = areaType;
    field->attr.language = language;
    field->order = order;
    field->column = column;
    return field;
}

inline FldLine* addLine(Fld* field, Box box) {
    FldLine* line = ostrane::createLine(&field->lines);
    setBox(*line, box);
    return line;
}

// A recognised character in the line's result list.
inline Recg* addChar(FldLine* line, Box box, std::uint16_t code, std::int16_t score = 800) {
    Recg* r = ostrane::createRecg(&line->chars);
    setBox(*r, box);
    r->codes[0] = code;
    r->scores[0] = score;
    r->candCount = 1;
    return r;
}

// A segmentation box in the line's first list.
inline Recg* addBox(Recg** list, Box box) {
    Recg* r = ostrane::createRecg(list);
    setBox(*r, box);
    return r;
}

// A record outside any list: an alternative of a chain.
inline Recg* newAlternative(Box box) {
    Recg* r = ostrane::newRecg();
    setBox(*r, box);
    return r;
}

// The caller's buffers, handed to the output state by begin().
struct OutputBuffers {
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    std::vector<std::uint8_t> confidences;
    explicit OutputBuffers(int capacity, bool withConfidence = false)
        : records(static_cast<std::size_t>(capacity)), rects(static_cast<std::size_t>(capacity)),
          confidences(static_cast<std::size_t>(capacity)) {
        ostrane::beginRecogOutput(records.data(), capacity, rects.data(), capacity, 0);
        if (withConfidence) ostrane::recogOutput().confidences = confidences.data();
    }
    int recordCount() const { return ostrane::recogOutput().recordCount; }
    int rectCount() const { return ostrane::recogOutput().rectCount; }
    // The written records in a readable form: characters as themselves,
    // control records as <code>.
    std::string transcript() const {
        std::string text;
        for (int i = 0; i < recordCount(); ++i) {
            const TextChar& r = records[static_cast<std::size_t>(i)];
            if (r.leadByte != 0) {
                text += static_cast<char>(r.leadByte);
                text += static_cast<char>(r.codeByte);
            } else if (r.codeByte < 0x20 || r.codeByte == 44) {
                text += "<" + std::to_string(r.codeByte) + ">";
            } else {
                text += static_cast<char>(r.codeByte);
            }
        }
        return text;
    }
};

// Releases a field list at the end of a test.
struct FieldList {
    Fld* head = nullptr;
    ~FieldList() { ostrane::freeFldList(&head); }
};

}  // namespace recognition_test
