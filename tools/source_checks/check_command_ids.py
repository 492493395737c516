#!/usr/bin/env python3
"""Checks that every command id is declared once, in base/command_ids.h.

The command ids are the kCmd constants of the ids file, and every number
between a kCmd...First and its kCmd...Last. Any other source file of the
checked folder (tests aside) that gives a name one of those numbers
("kName = N" in an enum, a constant or an initialised member) declares the
id again and is reported: it should use the name from the ids file. A few
names hold a number that equals a command id but means something else; they
are listed in NOT_COMMANDS with what they are.

Usage: check_command_ids.py [--ids base/command_ids.h] FOLDER
Prints each repeated id; exits 1 if any.
"""
import argparse
import os
import re
import sys

from source_tree import is_test

# Names whose number equals a command id by chance, with what they are.
NOT_COMMANDS = {
    "kLanguageAsianBase": "language code base of the Asian engine mode",
    "kAsianLanguageBase": "language code base of the Asian engine mode",
    "kInformationButton": "control id of the result save dialog's information button",
}

COMMAND = re.compile(r"\b(kCmd\w+)\s*=\s*(\d+)\b")
# A name given a decimal number: "kName = 51730", "kName{51730}".
NAMED_NUMBER = re.compile(r"\b([A-Za-z_]\w*)\s*(?:=\s*|\{\s*)(\d+)[uUlL]*(?![\w.])")
# Comments, and string and character literals, blanked so that what they
# say is not taken for code.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def command_ids(ids_text):
    """Number to name of every command id the ids file declares, ranges included."""
    names = {}
    for name, value in COMMAND.findall(ids_text):
        names.setdefault(int(value), name)
    declared = dict(COMMAND.findall(ids_text))
    for name, first in declared.items():
        if not name.endswith("First"):
            continue
        last = declared.get(name[: -len("First")] + "Last")
        if last is None:
            continue
        for value in range(int(first), int(last) + 1):
            names.setdefault(value, f"{name}..{name[: -len('First')]}Last")
    return names


def blank_non_code(text):
    """The text with comments and literals replaced by spaces, lines kept."""
    return NOT_CODE.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def repeated_ids(root, ids_rel):
    with open(os.path.join(root, ids_rel), encoding="utf-8") as text:
        ids = command_ids(text.read())
    found = []
    for folder, _, files in os.walk(root):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            rel = os.path.relpath(os.path.join(folder, file), root)
            if rel == ids_rel or is_test(rel):
                continue
            with open(os.path.join(root, rel), encoding="utf-8") as text:
                code = blank_non_code(text.read())
            for match in NAMED_NUMBER.finditer(code):
                name, value = match.group(1), int(match.group(2))
                if value in ids and name not in NOT_COMMANDS:
                    line = code.count("\n", 0, match.start()) + 1
                    found.append(f"{rel}:{line}: {name} = {value} repeats the command id {ids[value]} "
                                 f"of {ids_rel}; use that name")
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--ids", default="base/command_ids.h", help="the ids file, relative to FOLDER")
    parser.add_argument("folder")
    args = parser.parse_args(argv)
    found = repeated_ids(args.folder, args.ids)
    for line in found:
        print(line)
    print(f"command ids: {len(found)} declared again")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
