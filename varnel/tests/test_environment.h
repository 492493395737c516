// What every program test needs: a private home for the XDG folders (so no
// test touches the user's settings or data), the program's resources, and
// one QApplication.
#pragma once

#include <string>

#include "tests/command_output.h"  // for runCommand

namespace varnel::testing {

// The scratch home of this test program: XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME and XDG_RUNTIME_DIR lie below it.
const std::string& scratchHome();
// Set for a test program that another test starts: the scratch home to use
// instead of a new one.
inline constexpr char kSharedHomeVariable[] = "VARNEL_TEST_HOME";
// Marks the first-use training choice and the first-start update question
// as offered in the program's profile below configHome (an XDG_CONFIG_HOME)
// and switches the background update check off, so that a program started
// there goes on without them; the tests that meet them start without this.
void markFirstUseDone(const std::string& configHome);
// Writes English (or Japanese without English words) as the recognition
// language of the program's profile below configHome: a program started
// there reads every page opened in it.
void setStartLanguage(const std::string& configHome, bool english);
// A new empty folder below the scratch home.
std::string freshFolder(const std::string& name);
// Absolute path of a shared test page (VARNEL_SHARED_DIR/data/pages/name).
std::string sharedPage(const char* name);
// The character error rate of text against the truth file, by the shared
// scorer (mode "latin" or "cjk"); -1 when it cannot be measured.
double characterErrorRate(const char* mode, const std::string& truth, const std::string& text);

}  // namespace varnel::testing
