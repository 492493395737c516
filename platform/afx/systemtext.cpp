/*
 * Converts between CP932 char strings and QString by going through UTF-8, the form that both the
 * code page functions and Qt's std::string conversions use.
 */
#include "systemtext.h"

#include <QString>

#include "codepage.h"  // for win::sjisToUtf8, win::utf8ToSjis

QString fromSystemText(const std::string& text)
{
    return QString::fromStdString(win::sjisToUtf8(text));
}

QString fromSystemText(const char* text)
{
    // Null becomes a null QString here, because constructing a std::string from a null pointer is
    // undefined.
    return text ? fromSystemText(std::string(text)) : QString();
}

std::string toSystemText(const QString& text)
{
    return win::utf8ToSjis(text.toStdString());
}
