// Dialog 562 "キーワードWeb検索": the keywords extracted from a recognised
// page, the first five ticked, and a box for words of the user's own. Each
// press of "Web検索(&W)" searches the ticked keywords and the box's words
// together; the dialog stays open for further searches until "閉じる".
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace varnel::text {

class CKeywordWebSearch {
public:
    // search gets each query: the ticked keywords in list order, each
    // followed by a space, then the box's text, without trailing spaces.
    CKeywordWebSearch(std::vector<std::u16string> keywords, std::function<void(const std::u16string&)> search,
                      QWidget* parent = nullptr);
    CKeywordWebSearch(const CKeywordWebSearch&) = delete;
    CKeywordWebSearch& operator=(const CKeywordWebSearch&) = delete;

    // Runs the dialog until it is closed.
    void DoModal();

private:
    std::vector<std::u16string> keywords_;
    std::function<void(const std::u16string&)> search_;
    QWidget* parent_;
};

}  // namespace varnel::text
