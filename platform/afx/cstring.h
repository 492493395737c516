// CString: a UTF-8 string, the string type the system's code passes around.
// A thin value class over std::string; searches and replaces step over whole
// characters, so that no match starts inside a multibyte character and none
// splits one. A byte that does not start a well-formed sequence counts as a
// character of its own.
#pragma once

#include <string>

#include "windef.h"  // for LPCTSTR, UINT

class CString {
public:
    CString() = default;
    CString(LPCTSTR text) : m_text(text ? text : "") {}
    CString(LPCTSTR text, int length) : m_text(text ? std::string(text, static_cast<size_t>(length)) : std::string()) {}
    CString(const std::string& text) : m_text(text) {}
    CString(char ch, int repeat = 1) : m_text(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

    operator LPCTSTR() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    char GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }
    void SetAt(int index, char ch) { m_text.at(static_cast<size_t>(index)) = ch; }

    // Byte counts, as the original: a multibyte character counts its UTF-8 length.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Byte index of the first match at or after start, -1 when none.
    int Find(char ch, int start = 0) const;
    int Find(LPCTSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    // Replaces every match; returns how many were replaced.
    int Replace(char oldChar, char newChar);
    int Replace(LPCTSTR oldText, LPCTSTR newText);

    // ASCII letters only; every other character is left as it is.
    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();

    // printf-style formatting, replacing the contents.
    void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));
    // Replaces the contents with the string registered under id; FALSE (and
    // the contents left alone) when no table holds it.
    BOOL LoadString(UINT id);

    // A writable buffer of at least minLength bytes for C-style callers;
    // ReleaseBuffer(-1) takes the length from the terminator.
    LPTSTR GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(LPCTSTR text) { m_text = text ? text : ""; return *this; }
    CString& operator+=(const CString& other) { m_text += other.m_text; return *this; }
    CString& operator+=(LPCTSTR text) { if (text) m_text += text; return *this; }
    CString& operator+=(char ch) { m_text += ch; return *this; }
    char operator[](int index) const { return GetAt(index); }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, LPCTSTR b) { return a + CString(b); }
    friend CString operator+(LPCTSTR a, const CString& b) { return CString(a) + b; }
    friend CString operator+(const CString& a, char b) { return CString(a.m_text + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCTSTR b) { return a.m_text == (b ? b : ""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

    int Compare(LPCTSTR other) const { return m_text.compare(other ? other : ""); }
    int CompareNoCase(LPCTSTR other) const;

private:
    std::string m_text;
};

