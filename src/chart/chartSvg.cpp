// chartSvg.cpp -- the SVG writer of the night chart.
//
// State: none.

#include "chartSvg.h"

#include <math.h>

namespace chart {

namespace {

const char fontFamily[] = "DejaVu Sans, Verdana, Arial, sans-serif";

// A number to hundredths, without trailing zeros: "12", "12.5", "-0.25".
std::string number(double value)
{
    long long hundredths = llround(value * 100);
    std::string text;
    if (hundredths < 0) {
        text += '-';
        hundredths = -hundredths;
    }
    text += std::to_string(hundredths / 100);
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

void attribute(std::string& out, const char* name, const std::string& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += xmlEscaped(value);
    out += '"';
}

void attribute(std::string& out, const char* name, double value)
{
    attribute(out, name, number(value));
}

std::string dashArray(const std::vector<int>& dash)
{
    std::string text;
    for (int length : dash) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(length);
    }
    return text;
}

// The paint attributes of an item: fill, stroke and their details.
void paint(std::string& out, const Item& item)
{
    attribute(out, "fill", item.fill.empty() ? std::string("none") : item.fill);
    if (item.fillOpacity < 1)
        attribute(out, "fill-opacity", item.fillOpacity);
    if (!item.stroke.empty()) {
        attribute(out, "stroke", item.stroke);
        attribute(out, "stroke-width", item.strokeWidth);
        if (!item.dash.empty())
            attribute(out, "stroke-dasharray", dashArray(item.dash));
    }
}

void element(std::string& out, const Item& item)
{
    const std::vector<double>& c = item.coords;
    std::string head;
    if (!item.classes.empty())
        attribute(head, "class", item.classes);
    if (!item.value.empty())
        attribute(head, "data-value", item.value);
    switch (item.shape) {
    case Shape::rect:
        out += "<rect" + head;
        attribute(out, "x", c[0]);
        attribute(out, "y", c[1]);
        attribute(out, "width", c[2] - c[0]);
        attribute(out, "height", c[3] - c[1]);
        paint(out, item);
        out += "/>\n";
        break;
    case Shape::line:
        if (c.size() == 4) {
            out += "<line" + head;
            attribute(out, "x1", c[0]);
            attribute(out, "y1", c[1]);
            attribute(out, "x2", c[2]);
            attribute(out, "y2", c[3]);
        } else {
            std::string points;
            for (size_t i = 0; i + 1 < c.size(); i += 2) {
                if (i > 0)
                    points += ' ';
                points += number(c[i]);
                points += ',';
                points += number(c[i + 1]);
            }
            out += "<polyline" + head;
            attribute(out, "points", points);
            attribute(out, "stroke-linejoin", std::string("round"));
        }
        paint(out, item);
        out += "/>\n";
        break;
    case Shape::circle:
        out += "<circle" + head;
        attribute(out, "cx", c[0]);
        attribute(out, "cy", c[1]);
        attribute(out, "r", c[2]);
        paint(out, item);
        out += "/>\n";
        break;
    case Shape::text:
        out += "<text" + head;
        attribute(out, "x", c[0]);
        attribute(out, "y", c[1]);
        attribute(out, "font-size", item.fontSize);
        if (item.bold)
            attribute(out, "font-weight", std::string("bold"));
        if (item.anchor != Anchor::start)
            attribute(out, "text-anchor",
                      std::string(item.anchor == Anchor::middle ? "middle" : "end"));
        if (item.upward)
            attribute(out, "transform", "rotate(-90 " + number(c[0]) + " " + number(c[1]) + ")");
        attribute(out, "fill", item.fill);
        out += '>';
        out += xmlEscaped(item.text);
        out += "</text>\n";
        break;
    }
}

}  // namespace

std::string xmlEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string svgDocument(const Drawing& drawing)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    attribute(out, "width", drawing.width);
    attribute(out, "height", drawing.height);
    attribute(out, "viewBox", "0 0 " + number(drawing.width) + " " + number(drawing.height));
    attribute(out, "font-family", std::string(fontFamily));
    out += ">\n<title>" + xmlEscaped(drawing.title) + "</title>\n";
    size_t i = 0;
    for (int layer = 0; layer < layerCount; ++layer) {
        // The schedule's group only in a chart with a schedule.
        if (layer == layerSchedule && !drawing.withSchedule)
            continue;
        out += "<g id=\"";
        out += layerNames[layer];
        out += "\">\n";
        for (; i < drawing.items.size() && drawing.items[i].layer == layer; ++i)
            element(out, drawing.items[i]);
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

}  // namespace chart
