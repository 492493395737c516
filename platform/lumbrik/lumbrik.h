// The GBK engine's helper: which of the three Asian languages the GBK engine
// reads, and the writing direction of the line being read.
#pragma once

extern "C" {

// GBK languages: 0 off, 100 simplified Chinese (GBK codes), 200 traditional
// Chinese (Big5 codes), 300 Korean (CP949 codes).
enum GbkLanguage { kGbkOff = 0, kGbkSimplified = 100, kGbkTraditional = 200, kGbkKorean = 300 };

// Ordinal 4. Opens the helper; dictionary is the GBK dictionary path, which
// this helper does not read. 1.
int Gbk_Open(const char* dictionary);
// Ordinal 3. Selects the language: 0 or more when accepted (0 for "off",
// else 1), -1 for an unknown language or one whose Tesseract data is missing
// (the language then stays).
int Gbk_SetLanguage(int language);
// Ordinal 5. Direction of the next line: 0 horizontal, 1 vertical. Returns 1,
// or -1 for another value.
int Gbk_SetDirection(int direction);

// For the GBK engine, which links this library: the current language and
// direction.
int Gbk_Language();
int Gbk_Direction();

}  // extern "C"
