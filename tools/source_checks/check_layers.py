#!/usr/bin/env python3
"""Checks that a library's (or the program's) layers depend only downward.

The layers are given bottom to top; names joined by "+" share one rank (they
may include each other). A source file of one layer may include headers of
its own rank and of those below it; a static library PREFIX<layer> (or
PREFIX<layer>_<part>, one of several of a layer) may link only libraries of
its own rank and of those below it; a class's members are defined in files
of its own rank or below, never in a layer above the one that declares the
class. Files named with --top (and the folders among them) belong to the
top rank. Test folders ("tests", "testing") are
not layers and are not checked. Includes are resolved in the including
file's folder, then from the checked folder (with or without its own name in
front, as "ostrane/ostrane.h").

Usage: check_layers.py --layers records,layout,recognition,api
           [--top ostrane.h,res] [--library-prefix ostrane_] FOLDER
Prints each violation; exits 1 if any.
"""
import argparse
import os
import re
import sys

from source_tree import is_test

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# A class or struct with a body (not a forward declaration, friend or enum).
CLASS = re.compile(r"(?<!enum\s)\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::(?!:)[^;{}()]*)?\{")
# A definition at file level (unindented) whose name is qualified by a class:
# "int Page::size() const {", "Page::Page(", "Page::Kind\nPage::kind(...)".
# The qualifier right before the member is the class; a namespace there
# names no class.
MEMBER = re.compile(r"^(?:[A-Za-z_][^(;={}]*?[\s*&])?((?:\w+::)*?)(\w+)::(~?\w+|operator\W+)\s*\(", re.M)
LINK = re.compile(r"target_link_libraries\(\s*(\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)\s+([^)]*)\)", re.S)


class Layers:
    """Ranks of the layers of one folder, from the command line's spelling."""

    def __init__(self, spelling, top=(), prefix=""):
        self.ranks = {}
        for rank, group in enumerate(spelling.split(",")):
            for name in group.split("+"):
                self.ranks[name] = rank
        self.top_rank = rank
        self.top = set(top)
        self.prefix = prefix

    def of_path(self, rel):
        """Rank of a path relative to the checked folder, or None."""
        first = rel.split("/", 1)[0]
        if first in self.ranks:
            return self.ranks[first]
        if rel in self.top or first in self.top:
            return self.top_rank
        return None

    def of_library(self, library):
        """Rank of a static library named PREFIX<layer> or PREFIX<layer>_<part>, or None."""
        if not self.prefix or not library.startswith(self.prefix):
            return None
        name = library[len(self.prefix):]
        for layer, rank in self.ranks.items():
            if name == layer or name.startswith(layer + "_"):
                return rank
        return None

    def name_of(self, rank):
        return "+".join(name for name, r in self.ranks.items() if r == rank)


def include_target(root, source_rel, name):
    """Folder-relative path an include names, or None when it is outside."""
    here = os.path.dirname(source_rel)
    own = os.path.basename(os.path.normpath(root)) + "/"
    candidates = (os.path.join(here, name), name, name[len(own):] if name.startswith(own) else None)
    for candidate in candidates:
        if candidate and os.path.isfile(os.path.join(root, candidate)):
            return os.path.normpath(candidate)
    return None


def source_files(root, layers):
    """(path relative to root, rank, text) of every checked source below root."""
    for folder, _, files in os.walk(root):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(folder, file), root)
            rank = layers.of_path(rel)
            if rank is None or is_test(rel):
                continue
            with open(os.path.join(root, rel), encoding="utf-8") as text:
                yield rel, rank, text.read()


def include_violations(root, layers):
    found = []
    for rel, own, text in source_files(root, layers):
        for number, line in enumerate(text.split("\n"), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = include_target(root, rel, match.group(1))
            if target is None or is_test(target):
                continue
            theirs = layers.of_path(target)
            if theirs is not None and theirs > own:
                found.append(f"{rel}:{number}: {layers.name_of(own)} includes {target} "
                             f"({layers.name_of(theirs)})")
    return found


def without_comments(text):
    """text with comments and string literals blanked, line breaks kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def member_violations(root, layers):
    """Members defined in a file of a layer above the layer of their class.

    A class name declared in several layers (two classes of one name in
    different namespaces) counts as declared in each of them: a member
    defined in one of those layers is taken to be its own layer's."""
    sources = [(rel, rank, without_comments(text)) for rel, rank, text in source_files(root, layers)]
    declared = {}
    for rel, rank, text in sources:
        for name in CLASS.findall(text):
            declared.setdefault(name, {})[rank] = rel
    found = []
    for rel, rank, text in sources:
        for match in MEMBER.finditer(text):
            name = match.group(2)
            ranks = declared.get(name)
            if not ranks or max(ranks) >= rank:
                continue
            home = ranks[max(ranks)]
            number = text.count("\n", 0, match.start()) + 1
            found.append(f"{rel}:{number}: {layers.name_of(rank)} defines {name}::{match.group(3)} of {home} "
                         f"({layers.name_of(max(ranks))})")
    return found


def link_violations(root, layers):
    found = []
    for folder, _, files in os.walk(root):
        if "CMakeLists.txt" not in files:
            continue
        rel = os.path.relpath(os.path.join(folder, "CMakeLists.txt"), root)
        if is_test(rel):
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as text:
            content = text.read()
        for target, libraries in LINK.findall(content):
            own = layers.of_library(target)
            if own is None:
                continue
            for library in libraries.split():
                theirs = layers.of_library(library)
                if theirs is not None and theirs > own:
                    found.append(f"{rel}: {target} links {library}, a layer above it")
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--layers", required=True, help="bottom to top, comma-separated; + joins one rank")
    parser.add_argument("--top", default="", help="files and folders of the top rank, comma-separated")
    parser.add_argument("--library-prefix", default="", help="static libraries are PREFIX<layer>")
    parser.add_argument("folder")
    args = parser.parse_args(argv)
    layers = Layers(args.layers, [name for name in args.top.split(",") if name], args.library_prefix)
    violations = (include_violations(args.folder, layers) + link_violations(args.folder, layers) +
                  member_violations(args.folder, layers))
    for violation in violations:
        print(violation)
    print(f"layers: {len(violations)} upward dependencies")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
