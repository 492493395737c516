// The send-to targets found on a machine made for each case: PATH holds
// only the case's programs (small scripts), the XDG data folders only the
// case's desktop entries (with the system's MIME database and an Ichitaro
// type of the user's own), the registry the form product's folder.
#include <gtest/gtest.h>

#include <QIcon>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/send_to_targets.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/folders.h"  // for PrependProgramFolder
#include "msgbox.h"
#include "registry.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// A desktop entry of a case: in the user's data folder or the system's.
struct Entry {
    bool user;
    const char* id;
    const char* lines;  // its keys after "[Desktop Entry]" and "Type=Application"
};

class SendToTargets : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testing::freshFolder("sendto");
        fs::create_directories(root_ + "/user/mime/packages");
        fs::create_directories(root_ + "/system");
        fs::create_directory_symlink("/usr/share/mime", root_ + "/system/mime");
        // No system MIME database knows Ichitaro documents.
        std::ofstream(root_ + "/user/mime/packages/jtd.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"application/x-jtd\"><comment>Ichitaro</comment><glob pattern=\"*.jtd\"/></mime-type>\n"
               "</mime-info>\n";
        savedPath_ = getenv("PATH");
        setenv("PATH", (root_ + "/bin").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/user").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root_ + "/system").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root_ + "/etc").c_str(), 1);
        configHome_ = getenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        fs::remove(configHome_ + "/mimeapps.list");
    }

    // The machine of one case: only these programs, only these entries.
    void install(const std::vector<std::string>& programs, const std::vector<Entry>& entries) {
        for (const char* folder : {"/bin", "/user/applications", "/system/applications"}) {
            fs::remove_all(root_ + folder);
            fs::create_directories(root_ + folder);
        }
        for (const std::string& name : programs) {
            // "link=target" is a symbolic link to another program.
            if (const auto equals = name.find('='); equals != std::string::npos) {
                fs::create_symlink(name.substr(equals + 1), bin(name.substr(0, equals)));
                continue;
            }
            std::ofstream(bin(name)) << "#!/bin/sh\nexit 0\n";
            fs::permissions(bin(name), fs::perms::owner_all);
        }
        for (const Entry& entry : entries) {
            std::string lines = entry.lines;
            for (std::string::size_type at; (at = lines.find("$BIN")) != std::string::npos;) lines.replace(at, 4, root_ + "/bin");
            std::ofstream(root_ + (entry.user ? "/user" : "/system") + "/applications/" + entry.id)
                << "[Desktop Entry]\nType=Application\nName=" << entry.id << "\n" << lines << "\n";
        }
    }
    std::string bin(const std::string& name) const { return root_ + "/bin/" + name; }
    static std::vector<unsigned> detected() {
        CTransAppMgr targets;
        const int count = targets.DetectTargets(false);
        const std::vector<unsigned> ids = targets.GetAvailableCommandIds();
        EXPECT_EQ(count, static_cast<int>(ids.size()));
        EXPECT_EQ(targets.GetAppCount(), count);
        return ids;
    }

    std::string root_;
    std::string savedPath_;
    std::string configHome_;
};

// Which targets a machine offers, in the toolbar's order. The cloud is
// this program's own and always there.
TEST_F(SendToTargets, TheTargetsFollowTheProgramsAndDesktopEntriesOfTheMachine) {
    const char* pdfViewer = "Exec=viewer %f\nMimeType=application/pdf;";
    const struct {
        const char* name;
        std::vector<std::string> programs;
        std::vector<Entry> entries;
        std::vector<unsigned> expected;
    } kCases[] = {
        {"nothing installed: the cloud alone", {}, {}, {kCmdTransferCloud}},
        {"the office suite on PATH serves Word, Excel and PowerPoint", {"soffice"}, {},
         {kCmdTransferWord, kCmdTransferExcel, kCmdTransferPowerPoint, kCmdTransferCloud}},
        {"a browser and a PDF viewer, opened through xdg-open",
         {"xdg-open", "viewer", "browser"},
         {{false, "viewer.desktop", pdfViewer}, {false, "browser.desktop", "Exec=browser %u\nMimeType=text/html;"}},
         {kCmdTransferWeb, kCmdTransferPdf, kCmdTransferCloud}},
        {"a handler without xdg-open cannot be given the file", {"viewer"}, {{false, "viewer.desktop", pdfViewer}},
         {kCmdTransferCloud}},
        {"an entry whose program is not there", {"xdg-open"}, {{false, "viewer.desktop", pdfViewer}}, {kCmdTransferCloud}},
        {"an absolute Exec path", {"xdg-open", "viewer"},
         {{false, "viewer.desktop", "Exec=\"$BIN/viewer\" %f\nMimeType=application/pdf;"}},
         {kCmdTransferPdf, kCmdTransferCloud}},
        {"a hidden entry", {"xdg-open", "viewer"}, {{false, "viewer.desktop", "Hidden=true\nExec=viewer\nMimeType=application/pdf;"}},
         {kCmdTransferCloud}},
        {"an entry whose TryExec program is missing", {"xdg-open", "viewer"},
         {{false, "viewer.desktop", "TryExec=gone\nExec=viewer\nMimeType=application/pdf;"}}, {kCmdTransferCloud}},
        {"the user's entry of the same id hides the system's", {"xdg-open", "viewer"},
         {{false, "viewer.desktop", pdfViewer}, {true, "viewer.desktop", "Hidden=true\nExec=viewer"}}, {kCmdTransferCloud}},
        {"Ichitaro documents by an Ichitaro viewer", {"xdg-open", "taro"},
         {{false, "taro.desktop", "Exec=taro %f\nMimeType=application/x-jtd;"}}, {kCmdTransferTaro, kCmdTransferCloud}},
        {"Ichitaro documents taken over by the office suite count as Word's",
         {"xdg-open", "soffice", "libreoffice=soffice"},
         {{false, "writer.desktop", "Exec=libreoffice --writer %U\nMimeType=application/x-jtd;application/msword;"}},
         {kCmdTransferWord, kCmdTransferExcel, kCmdTransferPowerPoint, kCmdTransferCloud}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        install(row.programs, row.entries);
        EXPECT_EQ(detected(), row.expected);
    }
}

// The program of a target, which the transfers start, comes without the
// detection rules; the default of mimeapps.list goes before the entries.
TEST_F(SendToTargets, TheProgramOfATargetIsTheDesktopsChoice) {
    install({"xdg-open", "aview", "bview", "soffice", "libreoffice=soffice"},
            {{false, "a-viewer.desktop", "Exec=aview %f\nMimeType=application/pdf;"},
             {false, "b-viewer.desktop", "Exec=bview %f\nMimeType=application/pdf;"},
             {false, "writer.desktop", "Exec=libreoffice --writer %U\nMimeType=application/x-jtd;"}});
    EXPECT_EQ(CTransAppMgr::GetTargetProgramPath(kCmdTransferPdf), bin("aview")) << "the first entry by name";
    EXPECT_EQ(CTransAppMgr::GetTargetProgramPath(kCmdTransferTaro), bin("libreoffice")) << "not offered, but found";
    EXPECT_EQ(CTransAppMgr::GetTargetProgramPath(kCmdTransferWord), bin("soffice"));
    // A default whose entry is missing gives way to the next default.
    std::ofstream(configHome_ + "/mimeapps.list") << "[Added Associations]\napplication/pdf=a-viewer.desktop;\n"
                                                     "[Default Applications]\napplication/pdf=gone.desktop;b-viewer.desktop;\n";
    EXPECT_EQ(CTransAppMgr::GetTargetProgramPath(kCmdTransferPdf), bin("bview"));
    RegisteredProgram program;
    EXPECT_FALSE(FindRegisteredProgram(".no-such-type", program));
    for (const unsigned id : {unsigned{kCmdTransferTablet}, unsigned{kCmdTransferCloud}, unsigned{kCmdTranslateButton}})
        EXPECT_EQ(CTransAppMgr::GetTargetProgramPath(id), "") << id;
    EXPECT_EQ(CTransAppMgr::GetDisplayName(kCmdTransferTaro), "一太郎");
    EXPECT_EQ(CTransAppMgr::GetDisplayName(kCmdTransferWeb), "Web表示／検索");
    EXPECT_EQ(CTransAppMgr::GetDisplayName(kCmdTranslateButton), "");
}

// The manual opens at the chapter's page in the desktop's PDF viewer: a
// recording stand-in for each viewer writes the arguments it was started with.
TEST_F(SendToTargets, TheManualOpensAtTheAskedPageInThePdfViewer) {
    const std::string manual = root_ + "/manual.pdf";
    std::ofstream(manual) << "%PDF-1.4\n";
    static std::vector<std::string> boxes;
    boxes.clear();
    win::setMessageBoxHook([](const char*, const char* text, UINT) {
        boxes.push_back(text);
        return true;
    });
    CVnlOcrApp app;
    const struct {
        const char* viewer;
        std::string arguments;  // one a line
    } kCases[] = {
        {"evince", "-i\n11\n" + manual + "\n"},
        {"okular", "-p\n11\n" + manual + "\n"},
        {"zathura", "-P\n11\n" + manual + "\n"},
        {"aview", manual + "\n"},  // takes no page: opens the file
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.viewer);
        install({}, {{false, "pdf-viewer.desktop", (std::string("Exec=") + c.viewer + " %U\nMimeType=application/pdf;").c_str()}});
        const std::string record = bin(c.viewer) + ".args";
        std::ofstream(bin(c.viewer)) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0.args\"\n";
        fs::permissions(bin(c.viewer), fs::perms::owner_all);
        ASSERT_EQ(app.OpenManualAtPage(manual.c_str(), 11), 0);
        ASSERT_TRUE(QTest::qWaitFor([&record] { return fs::exists(record); }, 30000));
        std::ifstream in(record);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.arguments);
    }
    EXPECT_TRUE(boxes.empty());

    // No viewer and no desktop opener: the file cannot be opened, and says so.
    install({}, {});
    EXPECT_EQ(app.OpenManualAtPage(manual.c_str(), 11), -2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("PDFファイルを開けません。", 0), 0u) << boxes[0];
    win::setMessageBoxHook(nullptr);
}

// The form product is where its registry key says, once its program is
// there; the tablet helper is a file beside this program.
TEST_F(SendToTargets, TheFormProductAndTheTabletHelperNeedTheirFiles) {
    install({}, {});
    const std::string folder = root_ + "/tervane";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrow\\Tervane\\1.0", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "InstPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(CTransAppMgr::GetTargetProgramPath(kCmdTransferText), folder + "/pindrel4.exe");
    EXPECT_EQ(detected(), (std::vector<unsigned>{kCmdTransferCloud})) << "registered, but its program is gone";
    fs::create_directories(folder);
    std::ofstream(folder + "/pindrel4.exe") << "MZ";
    EXPECT_EQ(detected(), (std::vector<unsigned>{kCmdTransferText, kCmdTransferCloud}));
    fs::remove_all(folder);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrow\\Tervane\\1.0");

    const std::string helper = PrependProgramFolder("Tarnwick.exe");
    EXPECT_EQ(GetTarnwickPath(), "");
    std::ofstream(helper) << "MZ";
    EXPECT_EQ(GetTarnwickPath(), helper);
    EXPECT_EQ(detected(), (std::vector<unsigned>{kCmdTransferTablet, kCmdTransferCloud}));
    fs::remove(helper);
}

// A new detection replaces the icons of the last one, at its own size.
TEST_F(SendToTargets, EachDetectionHasTheIconsOfItsSize) {
    // The program's bars set the theme up so (the offscreen platform has none).
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Tango"));
    install({"soffice"}, {});
    CTransAppMgr targets;
    for (const bool large : {true, false}) {
        SCOPED_TRACE(large ? "large" : "small");
        ASSERT_EQ(targets.DetectTargets(large), 4);
        const int size = large ? CTransAppMgr::kLargeIconSize : CTransAppMgr::kSmallIconSize;
        for (const QIcon& icon : targets.FillImageList()) {
            ASSERT_FALSE(icon.isNull()) << "the theme has the office suite's and the cloud's icons";
            EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(size, size)}));
        }
    }
}

}  // namespace
}  // namespace varnel
