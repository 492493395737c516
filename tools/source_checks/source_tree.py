"""What the source checks share: which files of a tree are program sources,
and small source trees for the checks' tests."""
import os


def is_test(rel):
    """Whether the file rel (relative to the checked folder) belongs to tests."""
    parts = rel.split("/")
    return "tests" in parts or "testing" in parts


def program_sources(root):
    """The program's C++ files below root, tests aside, as paths relative to
    root in a stable order."""
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), root)
            if name.endswith((".h", ".cpp")) and not is_test(rel):
                yield rel


def make_tree(root, files):
    """Writes files (path relative to root: text) below root."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
