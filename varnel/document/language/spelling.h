// English spelling over Hunspell with Debian's en_US dictionary: whether a
// word is spelt right, suggestions for one that is not, and words taken as
// right for this session; the user's own words come in a dictionary file of
// their own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::document {

class HunspellSpeller {
public:
    ~HunspellSpeller();
    HunspellSpeller(const HunspellSpeller&) = delete;
    HunspellSpeller& operator=(const HunspellSpeller&) = delete;

    // Opens the dictionary of a language ("en_US": en_US.aff and en_US.dic
    // in the system's hunspell folder). Null when the files are missing;
    // error then names them. userDictionary, when given and there, is a
    // Hunspell word list (a count line, then a word a line) taken along.
    static std::unique_ptr<HunspellSpeller> Open(const std::string& language = "en_US", std::string* error = nullptr,
                                                 const std::string& userDictionary = {});

    // Words are UTF-8.
    bool IsCorrect(std::string_view word) const;
    // Suggestions, best first. Takes tens of milliseconds a word.
    std::vector<std::string> Suggest(std::string_view word) const;

private:
    struct Impl;
    explicit HunspellSpeller(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace varnel::document
