// Message boxes whose text is a string-table entry and whose caption is the
// application title (string 57344). Texts are UTF-8.
#pragma once

#include <cstdarg>
#include <string>

#include "windef.h"

class CWnd;

namespace varnel {

// A message string is read into at most this many bytes (with terminator).
inline constexpr size_t kMessageStringBytes = 128;
// Prefix and string of ShowConfirmMessage together (with terminator).
inline constexpr size_t kConfirmMessageBytes = 388;

// The page store holds as many pages as it can: no more can be added. With
// the help topic that explains it.
inline constexpr char kStoreFullMessage[] = "画像がいっぱいになりました。これ以上処理できません。";
inline constexpr char kStoreFullTopic[] = "::/エラーメッセージ/msg_07.htm";

// The string of id from the program's table, cut to bytes - 1 at a character
// boundary; empty when there is none.
std::string LoadMessageString(UINT id, size_t bytes = kMessageStringBytes);

// Warning icon and OK, owned by the main window (or none). A missing string
// shows an empty box with the error icon and no caption.
void ShowWarningMessage(UINT stringId);
// The same, owned by owner (may be null); returns the box's result.
int ShowWarningMessageFor(UINT stringId, CWnd* owner);
// The string of stringId used as a printf format over the arguments; style
// passes through (low 16 bits). The whole formatted text is shown.
int ShowFormattedMessage(HWND owner, UINT style, UINT stringId, ...);
int ShowFormattedMessageV(HWND owner, UINT style, UINT stringId, va_list arguments);
// prefix (may be null) followed by the string; OK/Cancel, warning icon,
// Cancel default. 0 without showing anything when the string is missing or
// empty, else IDOK or IDCANCEL.
int ShowConfirmMessage(HWND owner, UINT stringId, const char* prefix = nullptr);
// "ﾀﾞｲｱﾛｸﾞが開けません" for the common-dialog error codes that mean the
// dialog failed; nothing for 0 (cancelled) and other codes.
void ReportCommonDialogError(HWND owner, DWORD errorCode);
// Tells the user that path does not fit a buffer of maxBytes bytes.
void ShowPathTooLongMessage(HWND owner, const char* path, size_t maxBytes);

// Cuts text (UTF-8) in place to at most maxBytes bytes without splitting a
// character; returns the new length.
size_t TruncateAtCharBoundary(char* text, size_t maxBytes);
// Removes a last character that was cut short (by a byte-counted copy);
// returns the new length.
size_t DropIncompleteTail(char* text);

}  // namespace varnel
