// The language the GBK engine reads while layout recognises single boxes:
// 0 off (the Japanese engine reads them), 100 simplified Chinese, 200
// traditional Chinese, 300 Korean.
#pragma once

namespace ostrane {

// 1 when language is 0, 100, 200 or 300 and the GBK helper engine accepts it;
// else 0 and the language stays as it was.
int SetGBKLang(int language);
// The current language; no side effect.
int GetGBKLang();

}  // namespace ostrane
