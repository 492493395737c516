// Mail from the program: the desktop's mail program opens a new message
// (xdg-email) with the recipient, subject and body filled in, for the user
// to check and send. Nothing is sent without the user.
#pragma once

#include <string>

#include "windef.h"  // for HWND

namespace varnel {

enum class MailResult {
    kOpened,         // the mail program took the message
    kNoMailProgram,  // xdg-email is not installed (the user was told)
    kFailed,         // it did not start or refused the message (the user was told)
};

// recipient may be empty: the user fills it in. Texts in UTF-8.
MailResult SendMail(HWND owner, const std::string& recipient, const std::string& subject, const std::string& body);

}  // namespace varnel
