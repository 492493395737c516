#!/usr/bin/env python3
"""Checks who includes the main frame's class.

Features reach the main window through its narrow context and own their
commands (app/command_owner.h); the files that still include
app/main_frame.h are the ones not moved yet. Every program source of the
checked folder (tests aside) that includes it, other than the frame's own
files (app/main_frame*.cpp), must be listed in the allow-list; a listed
file that no longer includes it must leave the list, so that the list only
shrinks. A command owner (a file including app/command_owner.h) never
includes the main frame, listed or not.

Usage: check_frame_includes.py --allow-list LIST FOLDER
Prints each finding; exits 1 if any.
"""
import argparse
import fnmatch
import os
import re
import sys

from source_tree import program_sources

FRAME_HEADER = "app/main_frame.h"
OWNER_HEADER = "app/command_owner.h"
FRAME_FILES = "app/main_frame*.cpp"


def includes(text, header):
    return re.search(rf'^\s*#\s*include\s+"{re.escape(header)}"', text, re.M) is not None


def read_allow_list(path):
    """The listed files: one path relative to the checked folder a line; '#' starts a comment."""
    with open(path, encoding="utf-8") as f:
        lines = (line.split("#", 1)[0].strip() for line in f)
        return {line for line in lines if line}


def findings(root, allowed):
    found = []
    includers = set()
    for rel in program_sources(root):
        if fnmatch.fnmatch(rel, FRAME_FILES) or rel == FRAME_HEADER:
            continue
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = f.read()
        if not includes(text, FRAME_HEADER):
            continue
        includers.add(rel)
        if includes(text, OWNER_HEADER):
            found.append(f"{rel}: a command owner includes {FRAME_HEADER}; take the frame's context instead")
        elif rel not in allowed:
            found.append(f"{rel}: includes {FRAME_HEADER}; take the frame's context (app/frame_context.h) instead")
    for rel in sorted(allowed - includers):
        found.append(f"{rel}: no longer includes {FRAME_HEADER}; take it off the allow-list")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--allow-list", required=True)
    parser.add_argument("folder")
    args = parser.parse_args()
    found = findings(args.folder, read_allow_list(args.allow_list))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
