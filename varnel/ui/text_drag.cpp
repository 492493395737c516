/*
 * Runs a copy-only drag whose content is made on demand. While DragRecognisedText waits in the
 * drag loop, actionChanged sets a flag on the data object, and retrieveData reads it to choose
 * between the probe text and the result of recognise.
 */
#include "ui/text_drag.h"

#include <QDrag>
#include <QWidget>

namespace varnel {

namespace {

constexpr char kPlainText[] = "text/plain";

}  // namespace

RecognisedTextData::RecognisedTextData(std::function<std::string()> recognise, bool richText)
    : recognise_(std::move(recognise)), richText_(richText) {
    if (richText)
        for (const char* type : kRtfMimeTypes) formats_.push_back(QString::fromLatin1(type));
    else
        formats_.push_back(QString::fromLatin1(kPlainText));
}

QStringList RecognisedTextData::formats() const { return formats_; }

bool RecognisedTextData::hasFormat(const QString& mimeType) const { return formats_.contains(mimeType); }

QVariant RecognisedTextData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!formats_.contains(mimeType)) return {};
    if (!targetAccepts_) {
        // Looking before accepting costs no recognition.
        if (type.id() == QMetaType::QString) return QString::fromLatin1(kDelayRenderProbeText);
        return QByteArray(kDelayRenderProbeText);
    }
    // The flag, not the content, marks the work as done, so an empty result is not recognised
    // again either.
    if (!rendered_) {
        const std::string text = recognise_ ? recognise_() : std::string();
        ++recognitions_;
        rendered_ = true;
        data_ = QByteArray::fromStdString(text);
    }
    // A page without text gives the target nothing.
    if (data_.isEmpty()) return {};
    if (type.id() == QMetaType::QString) return QString::fromUtf8(data_);
    return data_;
}

// recognise can be called from within exec, so whatever it captures must outlive that call.
Qt::DropAction DragRecognisedText(QWidget* source, std::function<std::string()> recognise, bool richText) {
    auto* data = new RecognisedTextData(std::move(recognise), richText);
    auto* drag = new QDrag(source);
    // The drag takes ownership of data, so the lambda's pointer below stays good as long as the
    // drag does.
    drag->setMimeData(data);
    QObject::connect(drag, &QDrag::actionChanged, drag,
                     [data](Qt::DropAction action) { data->setTargetAccepts(action != Qt::IgnoreAction); });
    const Qt::DropAction result = drag->exec(Qt::CopyAction);
    drag->deleteLater();
    return result;
}

}  // namespace varnel
