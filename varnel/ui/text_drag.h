// Dragging the recognised text of the current page out of the picture view
// to another program. The page is recognised only when a target that
// accepts the drop asks for the data; a target that merely looks at it
// before accepting gets a short test text instead.
#pragma once

#include <QMimeData>
#include <functional>
#include <string>

class QWidget;

namespace varnel {

// The names under which X programs offer and ask for RTF ("Rich Text
// Format") on the clipboard and in drags.
inline constexpr const char* kRtfMimeTypes[] = {"text/rtf", "application/rtf"};

// The text a target gets when it asks before any target accepted the drag.
inline constexpr char kDelayRenderProbeText[] = "Ocr Delay Render Test";

// The drag's data: plain text (UTF-8) or rich text (under both RTF names)
// as recognise gives it, at most once per drag.
class RecognisedTextData : public QMimeData {
public:
    RecognisedTextData(std::function<std::string()> recognise, bool richText);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // The drag's feedback: whether the target under the pointer accepts.
    void setTargetAccepts(bool accepts) { targetAccepts_ = accepts; }
    // How many times the page was recognised for this drag.
    int recognitions() const { return recognitions_; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<std::string()> recognise_;
    bool richText_ = false;
    QStringList formats_;
    bool targetAccepts_ = false;
    mutable bool rendered_ = false;
    mutable int recognitions_ = 0;
    mutable QByteArray data_;
};

// Runs the drag from source (copy only); the drop action that ended it.
Qt::DropAction DragRecognisedText(QWidget* source, std::function<std::string()> recognise, bool richText);

}  // namespace varnel
