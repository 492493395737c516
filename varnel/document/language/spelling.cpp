/*
 * Checks words and offers corrections through a Hunspell object kept behind Impl, so that the
 * header needs no Hunspell type. Open is the one way to get a speller: it looks for both
 * dictionary files, builds the Impl and adds the user's list before handing the speller out. The
 * other methods pass the word on to that object.
 */
#include "document/language/spelling.h"

#include <hunspell/hunspell.hxx>

#include <filesystem>

namespace varnel::document {
namespace {

// Where Debian's hunspell-* packages put their dictionaries.
constexpr char kHunspellFolder[] = "/usr/share/hunspell";

}  // namespace

struct HunspellSpeller::Impl {
    explicit Impl(const std::string& aff, const std::string& dic) : hunspell(aff.c_str(), dic.c_str()) {}
    Hunspell hunspell;
};

HunspellSpeller::HunspellSpeller(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
HunspellSpeller::~HunspellSpeller() = default;

std::unique_ptr<HunspellSpeller> HunspellSpeller::Open(const std::string& language, std::string* error,
                                                       const std::string& userDictionary) {
    const std::filesystem::path folder(kHunspellFolder);
    const std::string aff = (folder / (language + ".aff")).string();
    const std::string dic = (folder / (language + ".dic")).string();
    std::error_code ec;
    // With an error_code a path that cannot be examined counts as missing instead of throwing.
    if (!std::filesystem::is_regular_file(aff, ec) || !std::filesystem::is_regular_file(dic, ec)) {
        if (error) *error = "no Hunspell dictionary " + aff + " and " + dic;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(aff, dic);
    // Hunspell reads what it can of a damaged list and ignores the rest.
    if (!userDictionary.empty() && std::filesystem::is_regular_file(userDictionary, ec))
        impl->hunspell.add_dic(userDictionary.c_str());
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<HunspellSpeller>(new HunspellSpeller(std::move(impl)));
}

bool HunspellSpeller::IsCorrect(std::string_view word) const { return m_impl->hunspell.spell(std::string(word)); }

std::vector<std::string> HunspellSpeller::Suggest(std::string_view word) const {
    return m_impl->hunspell.suggest(std::string(word));
}

}  // namespace varnel::document
