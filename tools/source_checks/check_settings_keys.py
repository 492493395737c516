#!/usr/bin/env python3
"""Checks that a settings key more than one file uses is spelled once, in
base/settings_keys.h, and used there by name.

A key is a string literal passed to a settings accessor after its section
("intValue(kSettings, "MainBarText")") or the first argument of an entry of
the settings table ("number("MainBarText", ...)" in
base/settings_profile.cpp). Reported: a key spelled so in two or more
program files (tests aside), and a key of the keys file spelled so anywhere.

Usage: check_settings_keys.py [--keys base/settings_keys.h]
           [--table base/settings_profile.cpp] FOLDER
Prints each finding; exits 1 if any.
"""
import argparse
import collections
import os
import re
import sys

from source_tree import program_sources

# The settings accessors of the program: its settings store and profile,
# the framework's profile calls, the multilingual options file.
ACCESSORS = ("readInt readText writeInt writeText readProfileInt writeProfileInt intValue hasIntValue "
             "setIntValue textValue setTextValue GetProfileInt GetProfileString WriteProfileInt "
             "WriteProfileString GetPrivateProfileIntA GetPrivateProfileStringA WritePrivateProfileStringA "
             "getInt getString writeString").split()
CALL = re.compile(r"\b(?:%s)\s*\(\s*(?:[^,()\"]+|\"[^\"]*\")\s*,\s*\"([^\"\\]+)\"" % "|".join(ACCESSORS))
TABLE_ENTRY = re.compile(r"^\s*(?:number|text|special)\(\s*\"([^\"\\]+)\"", re.M)
DECLARED = re.compile(r"\b(k\w+)\[\]\s*=\s*\"([^\"\\]+)\"")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def spelled_keys(root, rel, table):
    """(key, line) of every key spelled as a literal in the file rel."""
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        code = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), f.read())
    patterns = [CALL, TABLE_ENTRY] if rel == table else [CALL]
    for pattern in patterns:
        for match in pattern.finditer(code):
            yield match.group(1), code.count("\n", 0, match.start(1)) + 1


def findings(root, keys_file="base/settings_keys.h", table="base/settings_profile.cpp"):
    declared = {}
    if os.path.isfile(os.path.join(root, keys_file)):
        with open(os.path.join(root, keys_file), encoding="utf-8") as f:
            declared = {key: name for name, key in DECLARED.findall(f.read())}
    places = collections.defaultdict(list)
    for rel in program_sources(root):
        if rel != keys_file:
            for key, line in spelled_keys(root, rel, table):
                places[key].append((rel, line))
    found = []
    for key, where in sorted(places.items()):
        files = sorted({rel for rel, _ in where})
        if key in declared:
            found += [f"{rel}:{line}: \"{key}\" is keys::{declared[key]} of {keys_file}" for rel, line in where]
        elif len(files) > 1:
            found.append(f"\"{key}\" is spelled in {len(files)} files ({', '.join(files)}); "
                         f"declare it once in {keys_file}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--keys", default="base/settings_keys.h")
    parser.add_argument("--table", default="base/settings_profile.cpp")
    parser.add_argument("folder")
    args = parser.parse_args()
    found = findings(args.folder, args.keys, args.table)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
