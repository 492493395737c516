#include "ui/text/web_search.h"

#include <iconv.h>

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <array>

namespace varnel::text {
namespace {

struct EngineQuery {
    const char* prefix;  // scheme, host, path and the query key
    bool eucForJapanese;  // a Japanese page's text goes full-width in EUC-JP
    bool utf16ForUnicode;  // Unicode text goes as UTF-16LE bytes
};

// By engine number. The hosts are the services' public search hosts.
constexpr std::array<EngineQuery, 4> kEngines = {{
    {"http://search.yahoo.co.jp/search?p=", true, false},
    {"http://search.goo.ne.jp/web.jsp?MT=", true, true},
    {"http://search.www.infoseek.co.jp/Web?col=OW&svx=101102&ref=IS_r&qt=", false, false},
    {"http://www.google.co.jp/search?ie=UTF8&oe=UTF8&hl=ja&q=", false, false},
}};

// EUC-JP with the Windows extensions of the pages' code page (①, ～).
constexpr char kEucJp[] = "EUC-JP-MS";

constexpr char16_t kFullWidthOffset = 0xFEE0;  // "!" (0x21) to "！" (0xFF01)
constexpr char16_t kHalfWidthKanaFirst = 0xFF61;
constexpr char16_t kHalfWidthKanaLast = 0xFF9F;
constexpr char16_t kHalfWidthVoicedMark = 0xFF9E;
constexpr char16_t kHalfWidthSemiVoicedMark = 0xFF9F;

// ASCII symbols whose full-width form is not the full-width block's.
char16_t fullWidthSymbol(char16_t c) {
    switch (c) {
    case u'"': return u'”';
    case u'\'': return u'’';
    case u'\\': return u'￥';
    case u'`': return u'‘';
    case u'~': return u'～';
    default: return static_cast<char16_t>(c + kFullWidthOffset);
    }
}

// Printable ASCII and half-width kana as their full-width forms; a sound
// mark joins the kana before it. Spaces, control characters and lone sound
// marks stay.
std::u16string fullWidth(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c > u' ' && c < 0x7F) {
            out += fullWidthSymbol(c);
        } else if (c >= kHalfWidthKanaFirst && c < kHalfWidthVoicedMark) {
            std::size_t end = i + 1;
            if (end < text.size() && (text[end] == kHalfWidthVoicedMark || text[end] == kHalfWidthSemiVoicedMark)) ++end;
            const QString piece = QString::fromUtf16(text.data() + i, static_cast<qsizetype>(end - i))
                                      .normalized(QString::NormalizationForm_KC);
            out += piece.toStdU16String();
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

bool isUnreserved(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
           b == '_' || b == '~';
}

void appendEscaped(std::string& url, unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    url += '%';
    url += kHex[b >> 4];
    url += kHex[b & 0x0F];
}

// Every byte escaped, as the services' UTF-8 and UTF-16 forms ask.
void appendAllEscaped(std::string& url, const QByteArray& bytes) {
    for (char b : bytes) appendEscaped(url, static_cast<unsigned char>(b));
}

// EUC-JP bytes escaped; single bytes that are unreserved go as they are.
// A character EUC-JP cannot hold goes as its UTF-8 bytes rather than
// being lost.
void appendEucJp(std::string& url, std::u16string_view text) {
    iconv_t cd = iconv_open(kEucJp, "UTF-8");
    const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype units = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        QByteArray utf8 = s.mid(i, units).toUtf8();
        i += units - 1;
        if (utf8.size() == 1) {
            const auto b = static_cast<unsigned char>(utf8[0]);
            if (isUnreserved(b)) url += static_cast<char>(b);
            else appendEscaped(url, b);
            continue;
        }
        char out[8];
        char* in = utf8.data();
        std::size_t inLeft = static_cast<std::size_t>(utf8.size());
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            appendAllEscaped(url, utf8);
        else
            appendAllEscaped(url, QByteArray(out, static_cast<qsizetype>(outPtr - out)));
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
}

}  // namespace

std::string WebSearchUrl(std::u16string_view text, int engine, SearchTextKind kind) {
    if (engine < 0 || engine >= static_cast<int>(kEngines.size())) return {};
    const EngineQuery& query = kEngines[static_cast<std::size_t>(engine)];
    std::string url = query.prefix;
    const QString q = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    if (kind == SearchTextKind::kJapanesePage && query.eucForJapanese) {
        appendEucJp(url, fullWidth(text));
    } else if (kind == SearchTextKind::kUnicode && query.utf16ForUnicode) {
        QByteArray bytes;
        for (const QChar c : q) {
            bytes += static_cast<char>(c.unicode() & 0xFF);
            bytes += static_cast<char>(c.unicode() >> 8);
        }
        appendAllEscaped(url, bytes);
    } else {
        appendAllEscaped(url, q.toUtf8());
    }
    return url;
}

WebSearchResult SearchWeb(std::u16string_view text, int engine, SearchTextKind kind) {
    const std::string url = WebSearchUrl(text, engine, kind);
    if (url.empty()) return WebSearchResult::kUnknownEngine;
    const QUrl target = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    return target.isValid() && QDesktopServices::openUrl(target) ? WebSearchResult::kStarted
                                                                 : WebSearchResult::kBrowserFailed;
}

const char* WebSearchMessage(WebSearchResult result) {
    switch (result) {
    case WebSearchResult::kStarted: return "";
    case WebSearchResult::kUnknownEngine: return "Web検索は失敗しました";
    case WebSearchResult::kBrowserFailed: return "ブラウザの起動に失敗しました";
    }
    return "";
}

}  // namespace varnel::text
