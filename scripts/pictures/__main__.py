"""Draws the committed pictures of the repository: every file of the manifest,
or those named. Run from anywhere as `python3 scripts/pictures`.

  python3 scripts/pictures                  draw every picture
  python3 scripts/pictures Back.png 'Rank*' draw the named ones (file names,
                                            paths, paths in resources/, or
                                            shell patterns of these)
  python3 scripts/pictures --check          write nothing; list pictures that
                                            differ from what would be drawn and
                                            PNGs in resources/ that nothing draws
  python3 scripts/pictures --list           which function draws which file
"""
import argparse
import fnmatch
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, HERE)

from manifest import MANIFEST, RESOURCES, describe  # noqa: E402


def names_of(path):
    """The forms a picture can be named by: its path, its path in resources/, its file name."""
    return (path, path[len(RESOURCES):] if path.startswith(RESOURCES) else path, os.path.basename(path))


def selected(patterns):
    if not patterns:
        return list(MANIFEST)
    chosen = []
    for pattern in patterns:
        hits = [p for p in MANIFEST if any(fnmatch.fnmatchcase(form, pattern) for form in names_of(p))]
        if not hits:
            raise SystemExit("no picture matches %r (see --list)" % pattern)
        chosen += [p for p in hits if p not in chosen]
    return chosen


def undrawn():
    """PNG files under resources/ that no entry draws."""
    found = []
    for folder, _, files in os.walk(os.path.join(ROOT, RESOURCES)):
        for name in files:
            if name.endswith(".png"):
                path = os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")
                if path not in MANIFEST:
                    found.append(path)
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(prog="scripts/pictures", description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*", help="pictures to draw (default: all)")
    parser.add_argument("--check", action="store_true", help="compare with the files instead of writing them")
    parser.add_argument("--list", action="store_true", help="print each file with its entry and drawing call")
    args = parser.parse_args()
    paths = selected(args.names)
    if args.list:
        for path in paths:
            entry = MANIFEST[path]
            print("%s\t%s\t%s" % (path, entry.module.__name__, describe(entry.draw)))
        return 0
    differing = []
    for path in paths:
        data = MANIFEST[path].draw().png()
        target = os.path.join(ROOT, path)
        if args.check:
            try:
                with open(target, "rb") as f:
                    same = f.read() == data
            except FileNotFoundError:
                same = False
            if not same:
                differing.append(path)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        part = target + ".part"
        with open(part, "wb") as f:
            f.write(data)
        os.replace(part, target)
    if not args.check:
        print("drew %d pictures" % len(paths))
        return 0
    for path in differing:
        print("differs: %s" % path)
    missing = undrawn() if not args.names else []
    for path in missing:
        print("drawn by nothing: %s" % path)
    print("checked %d pictures: %d differ, %d PNGs in %s drawn by nothing" % (len(paths), len(differing), len(missing),
                                                                          RESOURCES))
    return 1 if differing or missing else 0


if __name__ == "__main__":
    sys.exit(main())
