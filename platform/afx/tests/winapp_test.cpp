/*
 * Checks the application object away from its message loop: command line parsing, profile values
 * and document templates. Each test makes its own CWinApp, whose destructor clears the global
 * application pointer so that the next one can take its place. The profile test depends on its
 * order, since each step reads what earlier steps stored or deleted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "afxwin.h"

namespace {

TEST(CommandLine, SwitchesAndFiles) {
    struct Row {
        const char* name;
        std::vector<const char*> arguments;
        int shellCommand;
        const char* fileName;
        BOOL embedded;
        BOOL automated;
    };
    // A print switch followed by a file stays FilePrint, because a file name turns only FileNew
    // into FileOpen. Switches other than the printing ones leave the shell command at FileNew
    // here.
    const std::vector<Row> rows = {
        {"nothing", {}, CCommandLineInfo::FileNew, "", FALSE, FALSE},
        {"one file", {"/home/u/scan.tif"}, CCommandLineInfo::FileOpen, "/home/u/scan.tif", FALSE, FALSE},
        {"an absolute path is not a switch", {"/scan.tif"}, CCommandLineInfo::FileNew, "", FALSE, FALSE},
        {"embedded", {"-Embedding"}, CCommandLineInfo::FileNew, "", TRUE, FALSE},
        {"automation with the other prefix", {"/automation"}, CCommandLineInfo::FileNew, "", FALSE, TRUE},
        {"print a file", {"-p", "a.tif"}, CCommandLineInfo::FilePrint, "a.tif", FALSE, FALSE},
        {"the first file wins", {"a.tif", "b.tif"}, CCommandLineInfo::FileOpen, "a.tif", FALSE, FALSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWinApp app("Test");
        // Parsing starts at index 1, so the list needs a program name in front or the first real
        // argument would be skipped.
        std::vector<char*> argv = {const_cast<char*>("program")};
        for (const char* argument : row.arguments) argv.push_back(const_cast<char*>(argument));
        app.SetCommandLine(static_cast<int>(argv.size()), argv.data());
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, row.shellCommand);
        EXPECT_EQ(info.m_strFileName, row.fileName);
        EXPECT_EQ(info.m_bRunEmbedded, row.embedded);
        EXPECT_EQ(info.m_bRunAutomated, row.automated);
    }
}

TEST(Profile, ValuesLiveUnderTheCompanyKey) {
    const std::string config = testing::TempDir() + "/afx_profile_config";
    // Set before the first profile access, so that settings are looked for below the test's
    // temporary directory and not in the user's own configuration.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    CWinApp app("ProfileTest");
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 5), 5u) << "before a key is set: the default";
    // Without a registry key there is no section to open, so a write reports FALSE and a read
    // falls back to its default.
    EXPECT_FALSE(app.WriteProfileInt("Settings", "Count", 9));
    app.SetRegistryKey("Kestrow");
    EXPECT_EQ(app.GetProfileKeyPath(), "Software\\Kestrow\\ProfileTest");
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", 9));
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 5), 9u);
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "日本語"));
    EXPECT_EQ(app.GetProfileString("Settings", "Name", "x"), "日本語");
    // Count was stored as a DWORD, and the string reader accepts only REG_SZ.
    EXPECT_EQ(app.GetProfileString("Settings", "Count", "x"), "x") << "a number is not a text";
    // A null value deletes the entry, so the read after it returns the default.
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", nullptr));
    EXPECT_EQ(app.GetProfileString("Settings", "Name", "gone"), "gone");
}

class NamedDocument : public CDocument {};

TEST(DocTemplates, MakeAndWalkDocuments) {
    CWinApp app("Test");
    // The second argument is the factory that makes the template's documents; the template below
    // has none and opens nothing.
    auto made = std::make_unique<CDocTemplate>(7, [] { return std::make_unique<NamedDocument>(); });
    auto empty = std::make_unique<CDocTemplate>(6, nullptr);
    // The plain pointers are taken before the templates are moved into the application, which owns
    // them from then on.
    CDocTemplate* pictures = made.get();
    CDocTemplate* texts = empty.get();
    app.AddDocTemplate(std::move(empty));
    app.AddDocTemplate(std::move(made));
    POSITION position = app.GetFirstDocTemplatePosition();
    EXPECT_EQ(app.GetNextDocTemplate(position), texts);
    EXPECT_EQ(app.GetNextDocTemplate(position), pictures);
    // The walk follows the order of adding, and the position becomes null after the last template.
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(texts->OpenDocumentFile(nullptr), nullptr) << "a template without documents makes none";
    CDocument* first = pictures->OpenDocumentFile("/p/scan.tif");
    ASSERT_NE(first, nullptr);
    // The title is the last part of the path.
    EXPECT_EQ(first->GetTitle(), "scan.tif");
    EXPECT_EQ(first->GetDocTemplate(), pictures);
    CDocument* second = pictures->OpenDocumentFile(nullptr);
    POSITION documents = pictures->GetFirstDocPosition();
    EXPECT_EQ(pictures->GetNextDoc(documents), first);
    EXPECT_EQ(pictures->GetNextDoc(documents), second);
    EXPECT_EQ(documents, nullptr);
    // A closed document leaves its template's list, so one of the two remains until
    // CloseAllDocuments empties it.
    first->OnCloseDocument();
    EXPECT_EQ(pictures->GetDocumentCount(), 1);
    app.CloseAllDocuments();
    EXPECT_EQ(pictures->GetFirstDocPosition(), nullptr);
}

}  // namespace
