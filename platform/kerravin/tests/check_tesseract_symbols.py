#!/usr/bin/env python3
"""Checks that Tesseract is in the built libraries once, as the project's own
build, and that nothing else defines or loads any of it.

- The shared Tesseract library (libengine_tesseract.so) exports Tesseract's
  API but not the line model's inner routines, and links neither Debian's
  libtesseract nor the OpenMP run-time.
- No other library or program of the build folder defines a symbol of
  Tesseract (namespace tesseract) or of the OpenMP run-time (GOMP_, omp_),
  exported or local, nor needs Debian's libtesseract or libgomp. Inline
  functions of Tesseract's public headers are compiled into every caller:
  the OBJECT files given (the project's objects that include those headers)
  name them, as their weak definitions; a library whose inline functions are
  hidden keeps its copies as local symbols, which are no copy of Tesseract.
- No source file of the project defines a routine under one of those
  symbol names (an asm label such as "_ZN9tesseract..." or "GOMP_...").

Usage: check_tesseract_symbols.py BIN_DIR SOURCE_DIR [OBJECT ...]
Prints each finding; exits 1 if any.
"""
import os
import re
import subprocess
import sys

PINNED = "libengine_tesseract.so"
FOREIGN_SYMBOL = re.compile(r"^(tesseract::|GOMP_|omp_|gomp_)")
FOREIGN_LIBRARY = re.compile(r"^(libtesseract\.so|libgomp\.so)")
# Inner routines of the line model, outside Tesseract's API (a shared
# Tesseract does not export them), run for every position of every line:
# exported, each would be called through the symbol table and never inlined.
INNER_SYMBOL = re.compile(r"^tesseract::(StrideMap::|(Convolve|LSTM|FullyConnected|Series)::Forward\()")
# A definition under a Tesseract or OpenMP symbol name written in a source.
SYMBOL_NAME_LABEL = re.compile(r'__asm__\s*\(\s*"?\s*(_ZN9tesseract|_ZNK9tesseract|GOMP_|omp_)')
# nm's letters of weak definitions.
WEAK_TYPES = {"W", "w", "V", "v"}
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
SKIPPED_FOLDERS = {"build", ".git"}


def is_elf(path: str) -> bool:
    with open(path, "rb") as file:
        return file.read(4) == b"\x7fELF"


def defined_symbols(path: str) -> list:
    """(type letter, demangled name) of every symbol the file defines, from
    both tables."""
    symbols = []
    for table in ([], ["--dynamic"]):
        out = subprocess.run(["nm", "--demangle", "--defined-only", *table, path],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3:
                symbols.append((parts[1], parts[2]))
    return symbols


def header_inline_functions(objects: list) -> set:
    """Names the objects define weak: the inline functions of the headers
    they include."""
    return {name for path in objects for kind, name in defined_symbols(path) if kind in WEAK_TYPES}


def is_copy_of_inline(kind: str, name: str, inline: set) -> bool:
    """A weak definition is an inline function's; so is a local one of a name
    that the compiled objects define weak (hidden, then made local by the
    linker)."""
    return kind in WEAK_TYPES or (kind.islower() and name in inline)


def exported_symbols(path: str) -> list:
    out = subprocess.run(["nm", "--demangle", "--defined-only", "--dynamic", path],
                         capture_output=True, text=True).stdout
    return [line.split(" ", 2)[2] for line in out.splitlines() if len(line.split(" ", 2)) == 3]


def needed_libraries(path: str) -> list:
    out = subprocess.run(["readelf", "--dynamic", path], capture_output=True, text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def check_binaries(bin_dir: str, inline: set) -> list:
    findings = []
    pinned = os.path.join(bin_dir, PINNED)
    if not os.path.exists(pinned):
        findings.append(f"{PINNED} is not in {bin_dir}")
    else:
        exported = exported_symbols(pinned)
        if not any(name.startswith("tesseract::TessBaseAPI::Init") for name in exported):
            findings.append(f"{PINNED} does not export Tesseract's API")
        inner = sorted(name for name in exported if INNER_SYMBOL.match(name))
        for symbol in inner[:5]:
            findings.append(f"{PINNED} exports {symbol}")
        if len(inner) > 5:
            findings.append(f"{PINNED} exports {len(inner) - 5} more of the line model's inner routines")
    for name in sorted(os.listdir(bin_dir)):
        path = os.path.join(bin_dir, name)
        if not os.path.isfile(path) or not is_elf(path):
            continue
        for library in needed_libraries(path):
            if FOREIGN_LIBRARY.match(library):
                findings.append(f"{name} needs {library}")
        if name == PINNED:
            continue
        foreign = sorted({name for kind, name in defined_symbols(path)
                          if FOREIGN_SYMBOL.match(name) and not is_copy_of_inline(kind, name, inline)})
        for symbol in foreign[:5]:
            findings.append(f"{name} defines {symbol}")
        if len(foreign) > 5:
            findings.append(f"{name} defines {len(foreign) - 5} more")
    return findings


def check_sources(source_dir: str) -> list:
    findings = []
    for root, folders, files in os.walk(source_dir):
        folders[:] = [f for f in folders if f not in SKIPPED_FOLDERS]
        for name in files:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as file:
                for number, line in enumerate(file, 1):
                    if SYMBOL_NAME_LABEL.search(line):
                        findings.append(f"{os.path.relpath(path, source_dir)}:{number}: defines a Tesseract "
                                        "or OpenMP routine under its symbol name")
    return findings


def main(argv: list) -> int:
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    findings = check_binaries(argv[1], header_inline_functions(argv[3:])) + check_sources(argv[2])
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
