/*
 * Table-driven checks of the texts by which one start of the program hands work to another: quoted
 * open and print commands, and the camera medium given as a command-line argument or sent as a
 * request. The tests call plain functions, touch no disk or socket and share no state, so they can
 * run in any order. Where a Make function exists its output is fed back through the matching Parse
 * function, so a change to one side of the format fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/shell_requests.h"

namespace varnel {
namespace {

TEST(ShellRequests, ParserTable) {
    struct Row {
        const char* name;
        const char* command;
        ShellRequestKind kind;
        // Expected to be empty for the Malformed and Other rows, so a path cut off by a missing
        // quote must not be passed on as a file name.
        const char* fileName;
    };
    const Row rows[] = {
        {"open", "[open(\"/p/scan.tif\")]", ShellRequestKind::Open, "/p/scan.tif"},
        {"print", "[print(\"/p/scan.tif\")]", ShellRequestKind::Print, "/p/scan.tif"},
        {"printto", "[printto(\"/p/scan.tif\",\"printer\")]", ShellRequestKind::PrintTo, "/p/scan.tif"},
        {"a name with a quote stays whole", "[open(\"/p/say \"hi\".tif\")]", ShellRequestKind::Open, "/p/say \"hi\".tif"},
        {"without the bracket the next quote ends it", "[open(\"/p/a.tif\")", ShellRequestKind::Open, "/p/a.tif"},
        {"a Japanese name", "[open(\"/p/ページ.tif\")]", ShellRequestKind::Open, "/p/ページ.tif"},
        {"a missing quote", "[open(\"/p/scan.tif", ShellRequestKind::Malformed, ""},
        {"an empty open", "[open(\"", ShellRequestKind::Malformed, ""},
        {"another command", "[close()]", ShellRequestKind::Other, ""},
        {"open without a quote is another command", "[open(/p/scan.tif)]", ShellRequestKind::Other, ""},
        {"case counts", "[OPEN(\"/p/scan.tif\")]", ShellRequestKind::Other, ""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the trace names
    // the row that failed.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ShellRequest request = ParseShellRequest(row.command);
        EXPECT_EQ(request.kind, row.kind);
        EXPECT_EQ(request.fileName, row.fileName);
    }
    // The name itself contains the quote, parenthesis and bracket that end a command. The text
    // sent is [open("/p/a")].tif")], and a parser that stopped at the first such ending would
    // return /p/a; only the one at the very end may count.
    EXPECT_EQ(ParseShellRequest(MakeOpenRequest("/p/a\")].tif").c_str()).fileName, "/p/a\")].tif")
        << "what the second start sends comes back whole";
}

// The camera medium on the command line, in both forms, and what is no
// camera argument.
TEST(ShellRequests, CameraArguments) {
    struct Row {
        const char* name;
        const char* argument;
        bool camera;
        const char* root;
    };
    // A root in front of the switch is preferred, and the text after it counts only when nothing
    // stands in front. So /media/a/D:/media/b/D: gives /media/a, while /D:/media/me/CARD gives
    // /media/me/CARD. The relative root CARD is accepted here, although the same root is refused
    // when it arrives as a request.
    const Row rows[] = {
        {"the root in front", "/media/me/CARD/D:", true, "/media/me/CARD"},
        {"the root after", "/D:/media/me/CARD", true, "/media/me/CARD"},
        {"a relative root in front", "CARD/D:", true, "CARD"},
        {"the first switch counts", "/media/a/D:/media/b/D:", true, "/media/a"},
        {"a switch argument", "-D:/media/me/CARD", false, ""},
        {"a plain file", "/media/me/CARD/page.tif", false, ""},
        {"another letter", "/media/me/CARD/E:", false, ""},
        {"case counts", "/media/me/CARD/d:", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsCameraArgument(row.argument), row.camera);
        // Also asked for arguments that are no camera argument, where the root must come back
        // empty.
        EXPECT_EQ(CameraRootOfArgument(row.argument), row.root);
    }
}

// A camera request comes from another local process, which may be any
// program of the user: only an absolute path of a sane length in UTF-8 is
// taken, and taken as it stands (never expanded or run).
TEST(ShellRequests, CameraRequestsAreCheckedAsPaths) {
    const std::string longest = "/" + std::string(4091, 'a');  // with "/D:", 4095 bytes: the last that fits
    struct Row {
        const char* name;
        // A std::string and not a C string, because one row carries a zero byte: 9 bytes of
        // /media/me, the zero and 5 bytes of /CARD make the 15 passed as its length. A C string
        // would end at the zero, and the row would then test a valid shorter path.
        std::string request;
        CameraRequestCheck check;
        std::string root;
    };
    // Refused means that the camera switch is there but its root fails a check; NotCamera means
    // that the text is no camera request at all, as with an open request or an empty one. The
    // length limit is pinned from both sides, with 4095 bytes accepted and 4096 refused. The row
    // that is not UTF-8 fails at 0x83, a byte that cannot begin a character.
    const Row rows[] = {
        {"what a later start sends", MakeCameraRequest("/media/me/CARD"), CameraRequestCheck::Accepted, "/media/me/CARD"},
        {"a Japanese name", MakeCameraRequest("/media/me/カード"), CameraRequestCheck::Accepted, "/media/me/カード"},
        {"the root in front", "/media/me/CARD/D:", CameraRequestCheck::Accepted, "/media/me/CARD"},
        {"shell text stays a name", MakeCameraRequest("/tmp/$(touch x);`id`"), CameraRequestCheck::Accepted,
         "/tmp/$(touch x);`id`"},
        {"the longest path", MakeCameraRequest(longest), CameraRequestCheck::Accepted, longest},
        {"longer than a path", MakeCameraRequest(longest + "a"), CameraRequestCheck::Refused, ""},
        {"far longer", MakeCameraRequest("/" + std::string(60000, 'a')), CameraRequestCheck::Refused, ""},
        {"a relative root", MakeCameraRequest("CARD"), CameraRequestCheck::Refused, ""},
        {"no root", "/D:", CameraRequestCheck::Refused, ""},
        {"a zero byte", MakeCameraRequest(std::string("/media/me\0/CARD", 15)), CameraRequestCheck::Refused, ""},
        {"not UTF-8", MakeCameraRequest("/media/\x83\x4a\x81\x5b\x83\x68"), CameraRequestCheck::Refused, ""},
        {"an open request", MakeOpenRequest("/p/scan.tif"), CameraRequestCheck::NotCamera, ""},
        {"empty", "", CameraRequestCheck::NotCamera, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CameraRequest request = ParseCameraRequest(row.request);
        EXPECT_EQ(request.check, row.check);
        // A root is expected only with Accepted; the other two results must leave it empty.
        EXPECT_EQ(request.root, row.root);
    }
}

}  // namespace
}  // namespace varnel
