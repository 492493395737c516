#include "document/language/morphology.h"

#include <mecab.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>
#include <filesystem>

namespace varnel::document {
namespace {

// Debian's UTF-8 build of the IPA dictionary; the analysed text is UTF-8.
constexpr char kIpadicUtf8Folder[] = "/var/lib/mecab/dic/ipadic-utf8";
constexpr char kUtf8Charset[] = "utf-8";

// The sources of Debian's IPA dictionary (mecab-ipadic), from which the
// compiled dictionaries are built: their context-id tables give a user
// word of a part of speech the same ids as the system's words of it.
constexpr char kIpadicSourceFolder[] = "/usr/share/mecab/dic/ipadic";
constexpr char kIpadicSourceCharset[] = "EUC-JP";
constexpr char kLeftIds[] = "left-id.def";
constexpr char kRightIds[] = "right-id.def";
// MeCab's dictionary compiler, run as its own process: on bad input it
// ends its process (and crashes on an empty word list), which must not be
// ours.
constexpr char kDictionaryCompiler[] = VARNEL_MECAB_DICT_INDEX;
// It builds a few hundred words in well under a second; the limit only
// keeps a hung compiler from hanging the program.
constexpr int kCompileTimeoutMs = 60000;
// A word's cost in the IPA dictionary's units: about that of a common noun,
// low enough that the user's word wins over its own pieces, high enough
// not to cut the system's longer words apart.
constexpr int kUserWordCost = 4000;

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

// The system dictionary and, when given, a user dictionary; null when
// MeCab cannot open them. Arguments one by one, so that paths may hold
// spaces.
std::unique_ptr<MeCab::Model> openModel(const std::string& userDictionary) {
    std::vector<std::string> args{"mecab"};
    if (std::error_code ec; std::filesystem::is_directory(kIpadicUtf8Folder, ec))
        args.insert(args.end(), {"-d", kIpadicUtf8Folder});
    if (!userDictionary.empty()) args.insert(args.end(), {"-u", userDictionary});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return std::unique_ptr<MeCab::Model>(MeCab::createModel(static_cast<int>(argv.size()), argv.data()));
}

const MeCab::DictionaryInfo* systemDictionaryInfo(const MeCab::Model& model) {
    for (const MeCab::DictionaryInfo* info = model.dictionary_info(); info != nullptr; info = info->next)
        if (info->type == MECAB_SYS_DIC) return info;
    return nullptr;
}

// A context-id table ("id features" a line) as features to id; empty when
// it cannot be read or its ids are not 0 to count - 1.
QHash<QString, int> readContextIds(const char* name, unsigned count) {
    QFile file(QString::fromUtf8(kIpadicSourceFolder) + QLatin1Char('/') + QString::fromUtf8(name));
    QStringDecoder decode(kIpadicSourceCharset);
    if (!decode.isValid() || !file.open(QIODevice::ReadOnly)) return {};
    const QString text = decode(file.readAll());
    QHash<QString, int> ids;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        bool ok = false;
        const int id = space > 0 ? line.left(space).toInt(&ok) : -1;
        if (!ok || id < 0 || static_cast<unsigned>(id) >= count) return {};
        ids.insert(line.mid(space + 1).trimmed().toString(), id);
    }
    return static_cast<unsigned>(ids.size()) == count ? ids : QHash<QString, int>();
}

// A field of MeCab's CSV input, quoted where it holds a comma or a quote.
QString csvField(const std::u16string& text) {
    QString field = QString::fromStdU16String(text);
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))) return field;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Runs the compiler on the CSV into out; false (error says why) when it
// fails or what it wrote does not open with the system dictionary.
bool compile(const std::string& systemFolder, const QString& csv, const QString& out, std::string* error) {
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(QString::fromUtf8(kDictionaryCompiler),
                   {QStringLiteral("-d"), QString::fromStdString(systemFolder), QStringLiteral("-u"), out,
                    QStringLiteral("-f"), QString::fromLatin1(kUtf8Charset), QStringLiteral("-t"),
                    QString::fromLatin1(kUtf8Charset), csv});
    if (!compiler.waitForFinished(kCompileTimeoutMs)) {
        compiler.kill();
        compiler.waitForFinished();
        return fail(error, std::string("the dictionary compiler did not run: ") + kDictionaryCompiler);
    }
    if (compiler.exitStatus() != QProcess::NormalExit || compiler.exitCode() != 0)
        return fail(error, "the dictionary compiler failed: " + compiler.readAll().trimmed().toStdString());
    if (!openModel(out.toStdString())) return fail(error, "the compiled dictionary does not open");
    return true;
}

}  // namespace

struct MecabTokenizer::Impl {
    std::unique_ptr<MeCab::Model> model;
    bool userDictionary = false;
};

MecabTokenizer::MecabTokenizer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MecabTokenizer::~MecabTokenizer() = default;

std::unique_ptr<MecabTokenizer> MecabTokenizer::Open(std::string* error, const std::string& userDictionary) {
    auto impl = std::make_unique<Impl>();
    if (std::error_code ec; !userDictionary.empty() && std::filesystem::exists(userDictionary, ec)) {
        impl->model = openModel(userDictionary);
        impl->userDictionary = impl->model != nullptr;
    }
    if (!impl->model) impl->model = openModel({});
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

bool MecabTokenizer::usesUserDictionary() const { return m_impl->userDictionary; }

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

long MecabTokenizer::BestPathCost(std::u16string_view text) const {
    if (text.empty()) return 0;
    const Utf8Text utf8 = toUtf8(text);
    std::unique_ptr<MeCab::Lattice> lattice(m_impl->model->createLattice());
    std::unique_ptr<MeCab::Tagger> tagger(m_impl->model->createTagger());
    lattice->set_sentence(utf8.bytes.c_str());
    if (!tagger->parse(lattice.get())) return 0;
    // Each node's cost is the path's cost up to and including it: the last
    // word's is the whole text's (the end-of-sentence node adds only the
    // connection to the end).
    long cost = 0;
    for (const MeCab::Node* node = lattice->bos_node(); node != nullptr; node = node->next)
        if (node->stat != MECAB_BOS_NODE && node->stat != MECAB_EOS_NODE) cost = node->cost;
    return cost;
}

UserDictionaryBuild BuildUserDictionary(const std::vector<DictionaryWord>& words, const std::string& path, int* leftOut,
                                        std::string* error) {
    if (leftOut) *leftOut = 0;
    const std::unique_ptr<MeCab::Model> model = openModel({});
    const MeCab::DictionaryInfo* system = model ? systemDictionaryInfo(*model) : nullptr;
    if (system == nullptr) {
        fail(error, "no MeCab system dictionary");
        return UserDictionaryBuild::kNoSystemDictionary;
    }
    const QHash<QString, int> leftIds = readContextIds(kLeftIds, system->lsize);
    const QHash<QString, int> rightIds = readContextIds(kRightIds, system->rsize);
    if (leftIds.isEmpty() || rightIds.isEmpty()) {
        fail(error, std::string("no context ids of the system dictionary in ") + kIpadicSourceFolder);
        return UserDictionaryBuild::kNoSystemDictionary;
    }
    QByteArray csv;
    for (const DictionaryWord& w : words) {
        // The context tables key a part of speech with its lexical form,
        // "*" for every word without one of its own.
        const QString context = QString::fromStdU16String(w.features) + QStringLiteral(",*");
        const auto left = leftIds.constFind(context), right = rightIds.constFind(context);
        if (left == leftIds.cend() || right == rightIds.cend() || w.surface.empty()) {
            if (leftOut) ++*leftOut;
            continue;
        }
        const QString reading = csvField(w.reading.empty() ? std::u16string(u"*") : w.reading);
        csv += QStringList{csvField(w.surface), QString::number(*left), QString::number(*right),
                           QString::number(kUserWordCost), QString::fromStdU16String(w.features), csvField(w.baseForm),
                           reading, reading}
                   .join(QLatin1Char(','))
                   .toUtf8() +
               '\n';
    }
    std::error_code ec;
    if (csv.isEmpty()) {
        std::filesystem::remove(path, ec);
        if (!ec) return UserDictionaryBuild::kBuilt;
        fail(error, "cannot remove " + path + ": " + ec.message());
        return UserDictionaryBuild::kFailed;
    }
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), ec);
    const QString stem = QString::fromStdString(target.string()) + QStringLiteral(".XXXXXX");
    QTemporaryFile source(stem + QStringLiteral(".csv")), built(stem);
    if (!source.open() || source.write(csv) != csv.size() || !source.flush() || !built.open()) {
        fail(error, "cannot write beside " + path);
        return UserDictionaryBuild::kFailed;
    }
    built.close();
    if (!compile(QFile::decodeName(QByteArray(system->filename)).section(QLatin1Char('/'), 0, -2).toStdString(),
                 source.fileName(), built.fileName(), error))
        return UserDictionaryBuild::kFailed;
    std::filesystem::rename(built.fileName().toStdString(), target, ec);
    if (ec) {
        fail(error, "cannot replace " + path + ": " + ec.message());
        return UserDictionaryBuild::kFailed;
    }
    return UserDictionaryBuild::kBuilt;
}

}  // namespace varnel::document
