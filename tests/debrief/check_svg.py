#!/usr/bin/env python3
"""Checks that each file named is an SVG document a parser reads, with every coordinate a finite number."""
import math
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
NUMBER_ATTRIBUTES = ("x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height",
                     "font-size", "stroke-width")


def problems_of(path):
    try:
        root = ElementTree.parse(path).getroot()
    except (ElementTree.ParseError, OSError) as error:
        return [f"{path}: not readable as XML: {error}"]
    found = []
    if root.tag != SVG + "svg":
        found.append(f"{path}: the root element is {root.tag}, not svg")
    if root.get("viewBox") is None:
        found.append(f"{path}: the svg element has no viewBox")
    for element in root.iter():
        values = [element.get(name) for name in NUMBER_ATTRIBUTES if element.get(name) is not None]
        if element.get("points") is not None:
            values += element.get("points").replace(",", " ").split()
        for value in values:
            if value.endswith("mm"):
                value = value[:-2]
            try:
                ok = math.isfinite(float(value))
            except ValueError:
                ok = False
            if not ok:
                found.append(f"{path}: {element.tag} has the value {value!r}")
    return found


def main():
    problems = [p for path in sys.argv[1:] for p in problems_of(path)]
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems or len(sys.argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
