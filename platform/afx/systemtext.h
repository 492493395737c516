// The edge between the system's multibyte text (CP932, as char strings) and
// Qt's Unicode strings. Resource data is UTF-8 and never passes through here.
#pragma once

#include <string>

class QString;

QString fromSystemText(const char* text);
QString fromSystemText(const std::string& text);
// Characters CP932 cannot hold become '?', as the original conversion does.
std::string toSystemText(const QString& text);
