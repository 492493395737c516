// PDF passwords between runs: kept in the desktop's secret store (a real
// gnome-keyring on a bus of the test's own), read there by secret-tool as
// another reader would, never written to the profile, and a protection whose
// password cannot be had is switched off rather than promised.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/pdf_passwords.h"
#include "base/settings_profile.h"
#include "base/settings_store.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

constexpr char kSettings[] = "Settings";

// What secret-tool finds for the kind, or "<none>".
std::string lookedUp(const char* kind) {
    QProcess tool;
    tool.start("secret-tool", {"lookup", "kind", kind});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return "<none>";
    return tool.readAllStandardOutput().toStdString();
}

class PdfPasswords : public ::testing::Test {
protected:
    void SetUp() override {
        // rfind with position 0 can only match at the start, so this is a prefix test. Cases named
        // NoStore... return before any call that could reach the keyring; renaming one would send
        // it through the setup below.
        if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).rfind("NoStore", 0) == 0)
            return;
        const char* bus = std::getenv("VARNEL_KEYRING_BUS");
        ASSERT_NE(bus, nullptr) << "run under cmake/with-keyring";
        // Must come before the first password call, because the store's connection lasts for the
        // process and a later change of address would not move it.
        setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
        // Clears what an earlier case or run left in the keyring, so that a lookup finds only what
        // the current case kept.
        ForgetPdfPassword(PdfPasswordKind::Open);
        ForgetPdfPassword(PdfPasswordKind::Permissions);
    }

    // Both protections are on and both passwords set; forget becomes PdfPasswordClear, where 1
    // means not kept after the run. The second password has half-width katakana, so non-ASCII text
    // is compared too.
    static SettingsProfile protectedProfile(int forget) {
        SettingsProfile settings;
        settings.setIntValue(kSettings, "PdfUserPassword", 1);
        settings.setIntValue(kSettings, "PdfOwnePassword", 1);
        settings.setIntValue(kSettings, "PdfPasswordClear", forget);
        settings.pdfUserPassword = "open sesame 1";
        settings.pdfOwnerPassword = "ｱｲｳ-perm";
        return settings;
    }
};

TEST_F(PdfPasswords, KeptPasswordsComeBackAndForgottenOnesSwitchTheProtectionOff) {
    struct Row {
        const char* name;
        int forget;
        bool comeBack;
    } const rows[] = {
        {"kept", 0, true},
        {"forgotten at the end", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SettingsProfile ending = protectedProfile(row.forget);
        // True is expected in both rows: keeping nothing because the profile asks for it is not a
        // failure.
        EXPECT_TRUE(KeepPdfPasswords(ending));
        EXPECT_EQ(lookedUp("open"), row.comeBack ? "open sesame 1" : "<none>");
        EXPECT_EQ(lookedUp("permissions"), row.comeBack ? "ｱｲｳ-perm" : "<none>");

        // Stands for the next run: the switches are on but the password fields are empty, so any
        // text found in them after the restore came from the store.
        SettingsProfile starting;
        starting.setIntValue(kSettings, "PdfUserPassword", 1);
        starting.setIntValue(kSettings, "PdfOwnePassword", 1);
        starting.setIntValue(kSettings, "PdfPasswordClear", row.forget);
        RestorePdfPasswords(starting);
        EXPECT_EQ(starting.pdfUserPassword, row.comeBack ? ending.pdfUserPassword : "");
        EXPECT_EQ(starting.pdfOwnerPassword, row.comeBack ? ending.pdfOwnerPassword : "");
        EXPECT_EQ(starting.intValue(kSettings, "PdfUserPassword"), row.comeBack ? 1 : 0);
        EXPECT_EQ(starting.intValue(kSettings, "PdfOwnePassword"), row.comeBack ? 1 : 0);
    }
}

TEST_F(PdfPasswords, AProtectionSwitchedOffRemovesItsKeptPassword) {
    EXPECT_TRUE(KeepPdfPasswords(protectedProfile(0)));
    SettingsProfile settings = protectedProfile(0);
    // Only the switch changes; the owner password's text is still in the profile, so the switch
    // alone decides.
    settings.setIntValue(kSettings, "PdfOwnePassword", 0);
    EXPECT_TRUE(KeepPdfPasswords(settings));
    EXPECT_EQ(lookedUp("open"), "open sesame 1");
    EXPECT_EQ(lookedUp("permissions"), "<none>");
}

// The secret store's connection lasts for the process: ctest runs this case
// in a process of its own, before any connection is made.
TEST_F(PdfPasswords, NoStoreKeepsNothingAndPromisesNoProtection) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    EXPECT_FALSE(KeepPdfPasswords(protectedProfile(0)));
    // The switches stay at 1 with the texts cleared, so the zeros below are the restore's doing.
    SettingsProfile starting = protectedProfile(0);
    starting.pdfUserPassword.clear();
    starting.pdfOwnerPassword.clear();
    RestorePdfPasswords(starting);
    EXPECT_EQ(starting.intValue(kSettings, "PdfUserPassword"), 0);
    EXPECT_EQ(starting.intValue(kSettings, "PdfOwnePassword"), 0);
}

TEST_F(PdfPasswords, TheProfileNeverHoldsThem) {
    const std::string file = testing::freshFolder("pdf-passwords") + "/Varnel.ini";
    SettingsEnvironment environment;
    const SettingsProfile settings = protectedProfile(0);
    settings.Save(SettingsStore(file, nullptr), kSettingsAllGroups, environment);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened would leave the text empty, and both searches below would
    // then pass without checking anything.
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(text.str().find("open sesame"), std::string::npos);
    EXPECT_EQ(text.str().find("ｱｲｳ-perm"), std::string::npos);
}

}  // namespace
}  // namespace varnel
