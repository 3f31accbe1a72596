#!/usr/bin/env python3
"""Checks that the includes of src/ point only downward through the floors of the README.

The README's architecture section has a table of floors, the lowest first; each
row names its folders in backticks. A file may include a header of its own
folder or of a folder on a lower floor; a header of another folder on the same
floor, or of a folder above, is refused, as is a folder with no floor.

A unit test (NAME_test.cpp, beside the code it tests) stands on no floor: it
drives the program as a whole, so it may include a header of any folder that has
a floor, and the test support of tests/support/ ("support/..."). The program's
own files may never include test support or a test.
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


def is_test_support(header):
    """True for a header of the tests: their support folder, or a test itself."""
    return header.startswith("support/") or os.path.basename(header).endswith("_test.h")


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
            is_test = name.endswith("_test.cpp")
            if folder not in floors:
                problems.append(f"{path}: the folder src/{folder} has no floor in the README")
                continue
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    found = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if not found:
                        continue
                    header = found.group(1)
                    included = os.path.dirname(header) or "."
                    if is_test_support(header):
                        if not is_test:
                            problems.append(f"{path}:{number}: includes {header}, which is test support; "
                                            "only a test (NAME_test.cpp) may")
                        continue
                    if included == folder:
                        continue
                    if included not in floors:
                        problems.append(f"{path}:{number}: includes {header}, from a folder with no floor")
                    elif is_test:
                        continue
                    elif floors[included] > floors[folder]:
                        problems.append(f"{path}:{number}: includes {header}, from floor "
                                        f"{floors[included]} above its own floor {floors[folder]}")
                    elif floors[included] == floors[folder]:
                        problems.append(f"{path}:{number}: includes {header}, from another folder "
                                        f"of its own floor {floors[folder]}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
