// Web search of a text: the query URL of the chosen search service with
// the text percent-encoded as that service expects it, handed to the
// desktop's browser.
#pragma once

#include <string>
#include <string_view>

namespace varnel::text {

// The search services, as the environment settings number them
// ("SearchEngineNum").
enum class SearchEngine : int { kYahooJapan = 0, kGoo = 1, kInfoseek = 2, kGoogle = 3 };

// How the text came: from a Japanese page (its characters are made
// full-width first and go as EUC-JP to the services that take it) or from
// an Asian-language page (Unicode throughout).
enum class SearchTextKind { kJapanesePage, kUnicode };

// Results of SearchWeb; the caller shows a message for each failure.
enum class WebSearchResult : int {
    kStarted = 1,
    kUnknownEngine = 0,    // "Web検索は失敗しました"
    kBrowserFailed = -3,   // "ブラウザの起動に失敗しました"
};

// The encoded query URL; empty for an engine other than 0-3. Every byte
// that is not an unreserved ASCII character is escaped ("%" and two
// upper-case hex digits), so that "&", "#" and spaces stay in the query.
std::string WebSearchUrl(std::u16string_view text, int engine, SearchTextKind kind);

// The URL of WebSearchUrl handed to the desktop's URL service.
WebSearchResult SearchWeb(std::u16string_view text, int engine, SearchTextKind kind);

// The message of a failed search, empty for kStarted.
const char* WebSearchMessage(WebSearchResult result);

}  // namespace varnel::text
