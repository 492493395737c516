#!/usr/bin/env python3
"""The layer check on small trees: it passes a downward tree and names every
upward include and link, and every member defined above its class's layer."""
import os
import tempfile
import unittest

import check_layers
from source_tree import make_tree


class CheckLayersTest(unittest.TestCase):
    def violations(self, files, layers):
        with tempfile.TemporaryDirectory() as parent:
            root = os.path.join(parent, "ostrane")
            make_tree(root, files)
            return check_layers.include_violations(root, layers) + check_layers.link_violations(root, layers)

    def test_cases(self):
        base = {"records/list.h": "", "layout/pass.h": '#include "records/list.h"\n', "api/entry.h": "",
                "ostrane.h": "", "recognition/read.h": ""}
        cases = [
            ("downward includes pass", {}, 0),
            ("records including layout", {"records/x.cpp": '#include "layout/pass.h"\n'}, 1),
            ("layout including the exported header", {"layout/y.cpp": '#include "ostrane.h"\n'}, 1),
            ("a bare include of a neighbour resolves in its folder", {"layout/z.cpp": '#include "pass.h"\n'}, 0),
            ("recognition including api", {"recognition/r.cpp": '#include "api/entry.h"\n'}, 1),
            ("tests may include anything", {"records/tests/t.cpp": '#include "api/entry.h"\n'}, 0),
            ("a library linking upward",
             {"layout/CMakeLists.txt": "target_link_libraries(ostrane_layout PUBLIC ostrane_records ostrane_api)\n"}, 1),
            ("a library linking downward",
             {"api/CMakeLists.txt": "target_link_libraries(ostrane_api PUBLIC ostrane_records ostrane_layout)\n"}, 0),
        ]
        layers = check_layers.Layers("records,layout,recognition,api", ["ostrane.h", "res"], "ostrane_")
        for name, extra, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.violations({**base, **extra}, layers)), expected)

    def test_shared_ranks(self):
        base = {"base/ids.h": "", "res/strings.h": "", "document/page.h": "", "app/main.cpp": ""}
        cases = [
            ("one rank's folders include each other",
             {"base/a.cpp": '#include "res/strings.h"\n', "res/b.cpp": '#include "base/ids.h"\n'}, 0),
            ("the shared rank including a higher layer", {"res/c.cpp": '#include "document/page.h"\n'}, 1),
            ("a full path from the folder's own name", {"document/d.cpp": '#include "ostrane/app/main.cpp"\n'}, 1),
            ("a library linking its own rank's library",
             {"document/CMakeLists.txt": "target_link_libraries(ostrane_document PUBLIC ostrane_base)\n"}, 0),
            ("a second library of a layer linking its own layer's",
             {"document/CMakeLists.txt": "target_link_libraries(ostrane_document_text PUBLIC ostrane_document)\n"}, 0),
            ("a second library of a layer linking upward",
             {"document/CMakeLists.txt": "target_link_libraries(ostrane_document_text PUBLIC ostrane_app_wiring)\n"}, 1),
            ("the bottom linking the top",
             {"base/CMakeLists.txt": "target_link_libraries(ostrane_base PUBLIC ostrane_app)\n"}, 1),
        ]
        layers = check_layers.Layers("base+res,document,app", [], "ostrane_")
        for name, extra, expected in cases:
            with self.subTest(name):
                self.assertEqual(len(self.violations({**base, **extra}, layers)), expected)

    def test_members_defined_above_their_class(self):
        page = "namespace d {\nclass Page final : public Base {\npublic:\n    enum class Kind { a };\n};\n}\n"
        base = {"document/page.h": page, "document/page.cpp": "int Page::size() const { return 0; }\n"}
        cases = [
            ("members in the class's own layer", {}, 0),
            ("a member defined in a layer above", {"input/reader.cpp": "int Page::read(const char* path) {\n}\n"}, 1),
            ("constructor and destructor above",
             {"output/saver.cpp": "Page::Page(int n) : n_(n) {}\nPage::~Page() {}\n"}, 2),
            ("a member with its class's type as the result",
             {"app/a.cpp": "Page::Kind\nPage::kind() const {}\nd::Page::Kind d::Page::other() {}\n"}, 2),
            ("calls and comments are no definitions",
             {"app/b.cpp": "void run() {\n    Page::make(1);\n}\n// Page::size() counts pages\n"
                           "/* Counting:\nPage::size() counts pages. */\n"}, 0),
            ("a namespace's function is no member", {"app/c.cpp": "int d::save(const char* path) { return 1; }\n"}, 0),
            ("a class of the same name declared in the upper layer is that layer's own",
             {"output/other.h": "namespace w {\nstruct Page {\n    int write();\n};\n}\n",
              "output/other.cpp": "int Page::write() { return 1; }\n"}, 0),
            ("a forward declaration above declares no class",
             {"input/fwd.h": "class Page;\nfriend class Page;\n", "input/fwd.cpp": "void Page::open() {}\n"}, 1),
            ("an enum of the class's name declares no class",
             {"input/e.h": "enum class Page { a };\n", "input/e.cpp": "void Page::open() {}\n"}, 1),
            ("tests define what they like", {"app/tests/t.cpp": "int Page::fake() { return 1; }\n"}, 0),
        ]
        layers = check_layers.Layers("base+res,document,input,output,app", [], "varnel_")
        for name, extra, expected in cases:
            with self.subTest(name):
                with tempfile.TemporaryDirectory() as parent:
                    root = os.path.join(parent, "varnel")
                    make_tree(root, {**base, **extra})
                    found = check_layers.member_violations(root, layers)
                self.assertEqual(len(found), expected, found)


if __name__ == "__main__":
    unittest.main()
