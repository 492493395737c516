// A client's call arguments as the bus delivers them (any count, any D-Bus
// type, any value, variants inside variants) decoded for a member's
// signature, as the automation server does for every method call and every
// property Get and Set. The decoding must take exactly what the signature
// asks for and refuse everything else with a reason: the target builds its
// own expectation from the types and values it sent and aborts when the
// decoding accepts what it should refuse, refuses what it should take, or
// hands on a value other than the one sent.
//
// Input: a signature (length, then one byte per type code of "nsv"), the
// argument count, then per argument a type byte and its value's bytes.
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QString>
#include <QVariant>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/automation_arguments.h"
#include "fuzz_input.h"

namespace {

constexpr std::size_t kLongestSignature = 5;    // the longest member signature has four codes
constexpr std::size_t kMostArguments = 7;       // a few more than any member takes
constexpr std::size_t kLongestString = 24;      // UTF-16 units; enough for U+0000 and surrogates
constexpr int kDeepestVariant = 3;              // variants inside variants
constexpr char kSignatureCodes[] = {'n', 's', 'v'};

// The kinds of argument the bus delivers, each as Qt's D-Bus reader hands it on.
enum Kind : std::uint8_t {
    kByte, kBoolean, kInt16, kUint16, kInt32, kUint32, kInt64, kUint64, kDouble,
    kString, kObjectPath, kSignature, kVariant, kStringArray, kByteArray, kStructure, kKinds
};

// One argument as sent: its kind, its integer value (for the integer kinds),
// its string (for kString) and what a variant carries.
struct Sent {
    Kind kind = kByte;
    long double number = 0;  // holds every 64-bit value, signed or not, exactly
    QString text;
    QVariant value;
    std::unique_ptr<Sent> carried;
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <class T>
    T integer() {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t{byte()} << (8 * i);
        T value;
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

template <class T>
void setInteger(Sent& sent, Input& in) {
    const T n = in.integer<T>();
    sent.number = static_cast<long double>(n);
    sent.value = QVariant::fromValue(n);
}

std::unique_ptr<Sent> build(Input& in, int depth) {
    auto sent = std::make_unique<Sent>();
    sent->kind = static_cast<Kind>(in.byte() % kKinds);
    switch (sent->kind) {
    case kByte: setInteger<uchar>(*sent, in); break;
    case kBoolean: sent->value = QVariant::fromValue((in.byte() & 1) != 0); break;
    case kInt16: setInteger<short>(*sent, in); break;
    case kUint16: setInteger<ushort>(*sent, in); break;
    case kInt32: setInteger<int>(*sent, in); break;
    case kUint32: setInteger<uint>(*sent, in); break;
    case kInt64: setInteger<qlonglong>(*sent, in); break;
    case kUint64: setInteger<qulonglong>(*sent, in); break;
    case kDouble: sent->value = QVariant::fromValue(in.integer<double>()); break;
    case kString: {
        const std::size_t length = in.byte() % (kLongestString + 1);
        for (std::size_t i = 0; i < length; ++i) sent->text.append(QChar(in.integer<char16_t>()));
        sent->value = sent->text;
        break;
    }
    case kObjectPath: sent->value = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Application"))); break;
    case kSignature: sent->value = QVariant::fromValue(QDBusSignature(QStringLiteral("n"))); break;
    case kVariant:
        if (depth >= kDeepestVariant) {
            sent->kind = kInt16;
            setInteger<short>(*sent, in);
            break;
        }
        sent->carried = build(in, depth + 1);
        sent->value = QVariant::fromValue(QDBusVariant(sent->carried->value));
        break;
    case kStringArray: sent->value = QStringList{QStringLiteral("1")}; break;
    case kByteArray: sent->value = QByteArray(1, static_cast<char>(in.byte())); break;
    case kStructure: {
        QDBusArgument structure;
        structure.beginStructure();
        structure << in.integer<short>() << QStringLiteral("x");
        structure.endStructure();
        sent->value = QVariant::fromValue(structure);
        break;
    }
    case kKinds: std::abort();
    }
    return sent;
}

bool isInteger(Kind kind) {
    switch (kind) {
    case kByte:
    case kInt16:
    case kUint16:
    case kInt32:
    case kUint32:
    case kInt64:
    case kUint64: return true;
    default: return false;
    }
}

// Every UTF-16 unit paired as it should be, and no U+0000.
bool wholeText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == 0) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1].unicode() < 0xDC00 || text[i + 1].unicode() > 0xDFFF) return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

bool takes(char code, const Sent& sent) {
    switch (code) {
    case 'n':
        return isInteger(sent.kind) && sent.number >= std::numeric_limits<short>::min() &&
               sent.number <= std::numeric_limits<short>::max();
    case 's': return sent.kind == kString && wholeText(sent.text);
    case 'v': return sent.kind == kVariant;
    default: return false;
    }
}

// The decoded value is the one sent, as the code's type.
bool same(char code, const Sent& sent, const QVariant& decoded) {
    switch (code) {
    case 'n':
        return decoded.metaType() == QMetaType::fromType<short>() &&
               static_cast<long double>(decoded.value<short>()) == sent.number;
    case 's': return decoded.metaType() == QMetaType::fromType<QString>() && decoded.toString() == sent.text;
    case 'v': return decoded.metaType() == sent.carried->value.metaType();
    default: return false;
    }
}

// Decodes and checks the answer against what was sent; each carried value
// is then decoded as a property's value of either type, as Set does.
void check(const std::string& signature, const std::vector<const Sent*>& sent) {
    QVariantList arguments;
    for (const Sent* s : sent) arguments.push_back(s->value);
    const varnel::DecodedArguments decoded = varnel::decodeArguments(signature, arguments);
    bool expected = sent.size() == signature.size();
    for (std::size_t i = 0; expected && i < sent.size(); ++i) expected = takes(signature[i], *sent[i]);
    if (decoded.ok() != expected) std::abort();
    if (!decoded.ok()) {
        if (!decoded.values.isEmpty()) std::abort();
        return;
    }
    if (decoded.values.size() != static_cast<qsizetype>(sent.size())) std::abort();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (!same(signature[i], *sent[i], decoded.values[static_cast<qsizetype>(i)])) std::abort();
        if (signature[i] == 'v') {
            check("n", {sent[i]->carried.get()});
            check("s", {sent[i]->carried.get()});
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    std::string signature(in.byte() % (kLongestSignature + 1), '\0');
    for (char& code : signature) code = kSignatureCodes[in.byte() % std::size(kSignatureCodes)];
    const std::size_t count = in.byte() % (kMostArguments + 1);
    std::vector<std::unique_ptr<Sent>> arguments;
    std::vector<const Sent*> sent;
    for (std::size_t i = 0; i < count; ++i) {
        arguments.push_back(build(in, 0));
        sent.push_back(arguments.back().get());
    }
    check(signature, sent);
    return 0;
}
