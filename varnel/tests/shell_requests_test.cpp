#include <gtest/gtest.h>

#include "app/shell_requests.h"

namespace varnel {
namespace {

TEST(ShellRequests, ParserTable) {
    struct Row {
        const char* name;
        const char* command;
        ShellRequestKind kind;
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ShellRequest request = ParseShellRequest(row.command);
        EXPECT_EQ(request.kind, row.kind);
        EXPECT_EQ(request.fileName, row.fileName);
    }
    EXPECT_EQ(ParseShellRequest(MakeOpenRequest("/p/a\")].tif").c_str()).fileName, "/p/a\")].tif")
        << "what the second start sends comes back whole";
}

}  // namespace
}  // namespace varnel
