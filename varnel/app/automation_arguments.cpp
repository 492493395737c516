#include "app/automation_arguments.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <limits>
#include <optional>

namespace varnel {

namespace {

constexpr qlonglong kShortMin = std::numeric_limits<short>::min();
constexpr qlonglong kShortMax = std::numeric_limits<short>::max();

// The D-Bus type of a delivered argument, for the refusal's text.
QString busType(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    if (const char* signature = QDBusMetaType::typeToSignature(value.metaType())) return QLatin1String(signature);
    return QStringLiteral("?");
}

bool isInteger(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

// The integer's value as a short; nothing when it does not fit.
std::optional<short> shortOf(const QVariant& value) {
    // An unsigned 64-bit value above the signed range must not wrap into it.
    if (value.metaType().id() == QMetaType::ULongLong) {
        const qulonglong n = value.toULongLong();
        if (n > static_cast<qulonglong>(kShortMax)) return std::nullopt;
        return static_cast<short>(n);
    }
    const qlonglong n = value.toLongLong();
    if (n < kShortMin || n > kShortMax) return std::nullopt;
    return static_cast<short>(n);
}

// U+0000 or a lone surrogate: a string no path or text of the client holds.
bool carriesText(const QString& text) {
    return !text.contains(QChar(u'\0')) && text.isValidUtf16();
}

// Decodes argument position (1-based) for type code; the error when refused.
QString decodeOne(char code, const QVariant& argument, qsizetype position, QVariant& value) {
    const auto wrongType = [&] {
        return QStringLiteral("argument %1 is of type %2, not %3")
            .arg(position)
            .arg(busType(argument), QChar::fromLatin1(code));
    };
    switch (code) {
    case 'n': {
        if (!isInteger(argument)) return wrongType();
        const std::optional<short> number = shortOf(argument);
        if (!number)
            return QStringLiteral("argument %1 (%2) is outside the 16-bit range %3 to %4")
                .arg(position)
                .arg(argument.toString())
                .arg(kShortMin)
                .arg(kShortMax);
        value = QVariant::fromValue(*number);
        return {};
    }
    case 's': {
        if (argument.metaType() != QMetaType::fromType<QString>()) return wrongType();
        const QString text = argument.toString();
        if (!carriesText(text))
            return QStringLiteral("argument %1 holds U+0000 or a broken surrogate pair").arg(position);
        value = text;
        return {};
    }
    case 'v':
        if (argument.metaType() != QMetaType::fromType<QDBusVariant>()) return wrongType();
        value = argument.value<QDBusVariant>().variant();
        return {};
    default:
        // A member's signature uses the codes above only.
        return QStringLiteral("argument %1: type %2 is not taken by any member").arg(position).arg(QChar::fromLatin1(code));
    }
}

}  // namespace

DecodedArguments decodeArguments(std::string_view signature, const QVariantList& arguments) {
    DecodedArguments decoded;
    if (arguments.size() != static_cast<qsizetype>(signature.size())) {
        decoded.error = QStringLiteral("%1 argument(s) given, %2 taken").arg(arguments.size()).arg(signature.size());
        return decoded;
    }
    decoded.values.reserve(arguments.size());
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QVariant value;
        decoded.error = decodeOne(signature[static_cast<std::size_t>(i)], arguments[i], i + 1, value);
        if (!decoded.ok()) {
            decoded.values.clear();
            return decoded;
        }
        decoded.values.push_back(std::move(value));
    }
    return decoded;
}

}  // namespace varnel
