#!/usr/bin/env python3
"""Checks that the includes of src/ point only downward through the floors of the README.

The README's architecture section has a table of floors, the lowest first; each
row names its folders in backticks. A file may include a header of its own
folder or of a folder on a lower floor; a header of another folder on the same
floor, or of a folder above, is refused, as is a folder with no floor.
  check_floors.py SOURCE_DIR
Prints one line per include that breaks the order and exits 1; else 0.
"""
import os
import re
import sys


def read_floors(readme):
    """The floor of each folder, from the README's table of floors."""
    floors = {}
    in_table = False
    with open(readme, encoding="utf-8") as text:
        for line in text:
            if line.startswith("<!-- floors -->"):
                in_table = True
                continue
            if in_table and line.startswith("<!-- /floors -->"):
                break
            if in_table and line.startswith("|"):
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                if not cells or not cells[0].isdigit():
                    continue
                for folder in re.findall(r"`src/([^`]*)`", cells[1]):
                    floors[folder.rstrip("/") or "."] = int(cells[0])
    return floors


def main():
    if len(sys.argv) != 2:
        print("usage: check_floors.py SOURCE_DIR", file=sys.stderr)
        return 2
    source = sys.argv[1]
    floors = read_floors(os.path.join(source, "README.md"))
    if not floors:
        print("check_floors: the README has no table of floors between <!-- floors --> and <!-- /floors -->")
        return 1
    src = os.path.join(source, "src")
    problems = []
    for root, _, files in os.walk(src):
        folder = os.path.relpath(root, src)
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join("src", folder, name) if folder != "." else os.path.join("src", name)
            if folder not in floors:
                problems.append(f"{path}: the folder src/{folder} has no floor in the README")
                continue
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    found = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if not found:
                        continue
                    included = os.path.dirname(found.group(1)) or "."
                    if included == folder:
                        continue
                    if included not in floors:
                        problems.append(f"{path}:{number}: includes {found.group(1)}, from a folder with no floor")
                    elif floors[included] > floors[folder]:
                        problems.append(f"{path}:{number}: includes {found.group(1)}, from floor "
                                        f"{floors[included]} above its own floor {floors[folder]}")
                    elif floors[included] == floors[folder]:
                        problems.append(f"{path}:{number}: includes {found.group(1)}, from another folder "
                                        f"of its own floor {floors[folder]}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
