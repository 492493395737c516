#include "document/language/morphology.h"

#include <mecab.h>

#include <QString>
#include <QStringList>
#include <filesystem>

namespace varnel::document {
namespace {

// Debian's UTF-8 build of the IPA dictionary; the analysed text is UTF-8.
constexpr char kIpadicUtf8Folder[] = "/var/lib/mecab/dic/ipadic-utf8";
constexpr char kUtf8Charset[] = "utf-8";

// Fields of an IPA dictionary feature line, in order.
enum FeatureField : int {
    kPos = 0,
    kSubclass1,
    kSubclass2,
    kSubclass3,
    kConjugationType,
    kConjugationForm,
    kBaseForm,
    kReading,
    kPronunciation,
};
constexpr char16_t kNoValue[] = u"*";

std::u16string field(const QStringList& fields, int n) {
    if (n >= fields.size() || fields[n] == QString::fromUtf16(kNoValue)) return {};
    return fields[n].toStdU16String();
}

// The text as UTF-8 with, for every byte offset, the UTF-16 offset of the
// character it belongs to (one more entry for the end).
struct Utf8Text {
    std::string bytes;
    std::vector<int> utf16At;
};

Utf8Text toUtf8(std::u16string_view text) {
    Utf8Text out;
    const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    int unit = 0;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype units = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
        const QByteArray piece = s.mid(i, units).toUtf8();
        out.bytes.append(piece.constData(), static_cast<std::size_t>(piece.size()));
        out.utf16At.insert(out.utf16At.end(), static_cast<std::size_t>(piece.size()), unit);
        unit += static_cast<int>(units);
        i += units;
    }
    out.utf16At.push_back(unit);
    return out;
}

}  // namespace

struct MecabTokenizer::Impl {
    std::unique_ptr<MeCab::Model> model;
};

MecabTokenizer::MecabTokenizer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MecabTokenizer::~MecabTokenizer() = default;

std::unique_ptr<MecabTokenizer> MecabTokenizer::Open(std::string* error) {
    std::string args;
    if (std::error_code ec; std::filesystem::is_directory(kIpadicUtf8Folder, ec))
        args = std::string("-d ") + kIpadicUtf8Folder;
    auto impl = std::make_unique<Impl>();
    impl->model.reset(MeCab::createModel(args.c_str()));
    if (!impl->model) {
        if (error) *error = std::string("MeCab cannot be opened: ") + MeCab::getLastError();
        return nullptr;
    }
    const MeCab::DictionaryInfo* info = impl->model->dictionary_info();
    if (info == nullptr || QString::fromLatin1(info->charset).compare(kUtf8Charset, Qt::CaseInsensitive) != 0) {
        if (error) *error = "the MeCab dictionary is not UTF-8";
        return nullptr;
    }
    return std::unique_ptr<MecabTokenizer>(new MecabTokenizer(std::move(impl)));
}

std::vector<Morpheme> MecabTokenizer::Tokenize(std::u16string_view text) const {
    std::vector<Morpheme> out;
    if (text.empty()) return out;
    const Utf8Text utf8 = toUtf8(text);
    // A lattice per call: the model is shared, so calls need no lock.
    std::unique_ptr<MeCab::Lattice> lattice(m_impl->model->createLattice());
    std::unique_ptr<MeCab::Tagger> tagger(m_impl->model->createTagger());
    lattice->set_sentence(utf8.bytes.c_str());
    if (!tagger->parse(lattice.get())) return out;
    for (const MeCab::Node* node = lattice->bos_node(); node != nullptr; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE || node->length == 0) continue;
        const auto byteBegin = static_cast<std::size_t>(node->surface - lattice->sentence());
        const std::size_t byteEnd = byteBegin + node->length;
        Morpheme m;
        m.begin = utf8.utf16At[byteBegin];
        m.length = utf8.utf16At[byteEnd] - m.begin;
        m.surface = std::u16string(text.substr(static_cast<std::size_t>(m.begin), static_cast<std::size_t>(m.length)));
        m.known = node->stat != MECAB_UNK_NODE;
        const QStringList fields = QString::fromUtf8(node->feature).split(QLatin1Char(','));
        m.partOfSpeech = field(fields, kPos);
        for (int i = 0; i < 3; ++i) m.subclasses[static_cast<std::size_t>(i)] = field(fields, kSubclass1 + i);
        m.conjugationType = field(fields, kConjugationType);
        m.conjugationForm = field(fields, kConjugationForm);
        m.baseForm = field(fields, kBaseForm);
        if (m.baseForm.empty()) m.baseForm = m.surface;
        m.reading = field(fields, kReading);
        m.pronunciation = field(fields, kPronunciation);
        out.push_back(std::move(m));
    }
    return out;
}

std::u16string MecabTokenizer::Reading(std::u16string_view text) const {
    std::u16string out;
    std::size_t at = 0;
    for (const Morpheme& m : Tokenize(text)) {
        // The white space MeCab passed over stays, so that words stay apart.
        out.append(text.substr(at, static_cast<std::size_t>(m.begin) - at));
        out.append(m.reading.empty() ? m.surface : m.reading);
        at = static_cast<std::size_t>(m.begin + m.length);
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

}  // namespace varnel::document
