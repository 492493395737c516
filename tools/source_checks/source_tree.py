"""Small source trees for the checks' tests."""
import os


def make_tree(root, files):
    """Writes files (path relative to root: text) below root."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
