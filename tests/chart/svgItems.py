#!/usr/bin/env python3
"""svgItems.py -- the shapes of a chart's SVG document, one line each, for the tests.

usage: svgItems.py FILE

Reads FILE with Python's own XML parser (not the chart's code) and prints, for every
element inside a top-level group, seven tab-separated fields:
    layer  tag  class  data-value  colour  coords  text
where layer is the group's id; colour the stroke of lines and the fill of other shapes;
coords the shape's numbers as a Tk canvas holds them (rect and circle as their bounding
box x0 y0 x1 y1, line and polyline as their points, text as its anchor x y), blank
separated; text the element's text as hexadecimal UTF-8 (empty for shapes).
A document that does not parse ends the program with status 1.
"""
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def coords(element, tag):
    get = lambda name: float(element.get(name))
    if tag == "rect":
        x, y = get("x"), get("y")
        return [x, y, x + get("width"), y + get("height")]
    if tag == "line":
        return [get("x1"), get("y1"), get("x2"), get("y2")]
    if tag == "polyline":
        return [float(v) for pair in element.get("points").split() for v in pair.split(",")]
    if tag == "circle":
        cx, cy, r = get("cx"), get("cy"), get("r")
        return [cx - r, cy - r, cx + r, cy + r]
    if tag == "text":
        return [get("x"), get("y")]
    raise ValueError("unexpected element " + tag)


def main():
    root = ET.parse(sys.argv[1]).getroot()
    for group in root.findall(SVG + "g"):
        for element in group:
            tag = element.tag.replace(SVG, "")
            colour = element.get("stroke") if tag in ("line", "polyline") else element.get("fill")
            numbers = " ".join(repr(round(v, 2)) for v in coords(element, tag))
            text = (element.text or "").encode("utf-8").hex() if tag == "text" else ""
            print("\t".join([group.get("id"), tag, element.get("class", ""),
                             element.get("data-value", ""), colour or "", numbers, text]))


if __name__ == "__main__":
    try:
        main()
    except ET.ParseError as error:
        print("not well-formed: %s" % error, file=sys.stderr)
        sys.exit(1)
