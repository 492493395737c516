#include "ui/text_drag.h"

#include <QDrag>
#include <QWidget>

#include "codepage.h"               // for win::sjisToUtf8
#include "ui/text/text_handover.h"  // for text::rtfHandOver

namespace varnel {

namespace {

constexpr char kPlainText[] = "text/plain";
constexpr char kRichText[] = "text/rtf";

}  // namespace

RecognisedTextData::RecognisedTextData(std::function<std::string()> recognise, bool richText)
    : recognise_(std::move(recognise)), format_(QString::fromLatin1(richText ? kRichText : kPlainText)) {}

QStringList RecognisedTextData::formats() const { return {format_}; }

bool RecognisedTextData::hasFormat(const QString& mimeType) const { return mimeType == format_; }

QVariant RecognisedTextData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != format_) return {};
    if (!targetAccepts_) {
        // Looking before accepting costs no recognition.
        if (type.id() == QMetaType::QString) return QString::fromLatin1(kDelayRenderProbeText);
        return QByteArray(kDelayRenderProbeText);
    }
    if (!rendered_) {
        const std::string sjis = recognise_ ? recognise_() : std::string();
        ++recognitions_;
        rendered_ = true;
        data_ = format_ == QLatin1String(kRichText) ? QByteArray::fromStdString(text::rtfHandOver(sjis))
                                                     : QByteArray::fromStdString(win::sjisToUtf8(sjis));
    }
    // A page without text gives the target nothing.
    if (data_.isEmpty()) return {};
    if (type.id() == QMetaType::QString) return QString::fromUtf8(data_);
    return data_;
}

Qt::DropAction DragRecognisedText(QWidget* source, std::function<std::string()> recognise, bool richText) {
    auto* data = new RecognisedTextData(std::move(recognise), richText);
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    QObject::connect(drag, &QDrag::actionChanged, drag,
                     [data](Qt::DropAction action) { data->setTargetAccepts(action != Qt::IgnoreAction); });
    const Qt::DropAction result = drag->exec(Qt::CopyAction);
    drag->deleteLater();
    return result;
}

}  // namespace varnel
