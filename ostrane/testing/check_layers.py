#!/usr/bin/env python3
"""Checks that the library's layers depend only downward.

The layers, bottom to top: records < layout < recognition < api (with the
exported header ostrane.h and the resources of res/ at the top). A source file
of one layer may include headers of its own layer and of those below it; a
static library of one layer may link only the libraries of lower layers. Test
folders and test support are not layers and are not checked.

Usage: check_layers.py OSTRANE_DIR   Prints each violation; exits 1 if any.
"""
import os
import re
import sys

LAYERS = ["records", "layout", "recognition", "api"]
TOP = len(LAYERS) - 1
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LINK = re.compile(r"target_link_libraries\(\s*(ostrane_\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)\s+([^)]*)\)", re.S)


def layer_of_path(rel):
    """Layer rank of a path relative to the library folder, or None."""
    first = rel.split("/", 1)[0]
    if first in LAYERS:
        return LAYERS.index(first)
    if rel in ("ostrane.h",) or first == "res":
        return TOP
    return None


def is_test(rel):
    parts = rel.split("/")
    return "tests" in parts or parts[0] == "testing"


def include_target(root, source_rel, name):
    """Library-relative path an include names, or None when it is outside."""
    here = os.path.dirname(source_rel)
    for candidate in (os.path.join(here, name), name, name[len("ostrane/"):] if name.startswith("ostrane/") else None):
        if candidate and os.path.isfile(os.path.join(root, candidate)):
            return os.path.normpath(candidate)
    return None


def include_violations(root):
    found = []
    for folder, _, files in os.walk(root):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(folder, file), root)
            own = layer_of_path(rel)
            if own is None or is_test(rel):
                continue
            with open(os.path.join(root, rel), encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = include_target(root, rel, match.group(1))
                    if target is None or is_test(target):
                        continue
                    theirs = layer_of_path(target)
                    if theirs is not None and theirs > own:
                        found.append(f"{rel}:{number}: {LAYERS[own]} includes {target} ({LAYERS[theirs]})")
    return found


def link_violations(root):
    found = []
    for layer in LAYERS:
        path = os.path.join(root, layer, "CMakeLists.txt")
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as text:
            content = text.read()
        for target, libraries in LINK.findall(content):
            if target.endswith("_objects"):
                continue
            for library in libraries.split():
                name = library.removeprefix("ostrane_")
                if library.startswith("ostrane_") and name in LAYERS and LAYERS.index(name) >= LAYERS.index(layer):
                    if name != layer:
                        found.append(f"{layer}/CMakeLists.txt: {target} links {library}, a layer above or beside it")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    violations = include_violations(root) + link_violations(root)
    for violation in violations:
        print(violation)
    print(f"layers: {len(violations)} upward dependencies")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
