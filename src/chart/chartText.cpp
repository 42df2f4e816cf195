// chartText.cpp -- cleaning, measuring and naming the text of the night chart.
//
// State: none.

#include "chartText.h"

#include <string.h>

namespace chart {

namespace {

const char32_t replacement = 0xFFFD;
const char ellipsis[] = "\xE2\x80\xA6";  // U+2026

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// One character decoded from text[i..length), with the number of bytes it took; a
// malformed sequence gives U+FFFD for one byte.
struct Decoded {
    char32_t code;
    size_t bytes;
};

Decoded decodeAt(const unsigned char* text, size_t length, size_t i)
{
    const unsigned char b0 = text[i];
    const size_t left = length - i;
    if (b0 < 0x80)
        return {b0, 1};
    if (b0 == 0xC0 && left >= 2 && text[i + 1] == 0x80)
        return {0, 2};  // Tcl's form of the null character
    if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && isContinuation(text[i + 1]))
        return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (text[i + 1] & 0x3F)), 2};
    if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && isContinuation(text[i + 1]) &&
        isContinuation(text[i + 2])) {
        const char32_t code =
            ((b0 & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
        if (code < 0x800)
            return {replacement, 1};  // overlong
        return {code, 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && isContinuation(text[i + 1]) &&
        isContinuation(text[i + 2]) && isContinuation(text[i + 3])) {
        const char32_t code = ((b0 & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) |
                              ((text[i + 2] & 0x3F) << 6) | (text[i + 3] & 0x3F);
        if (code < 0x10000 || code > 0x10FFFF)
            return {replacement, 1};
        return {code, 4};
    }
    return {replacement, 1};
}

bool isHighSurrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDBFF;
}
bool isLowSurrogate(char32_t code)
{
    return code >= 0xDC00 && code <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// What a chart label may show for a decoded character.
char32_t labelCharacter(char32_t code)
{
    if (code == '\t' || code == '\n' || code == '\r')
        return ' ';
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
        return replacement;
    if (isHighSurrogate(code) || isLowSurrogate(code) || code == 0xFFFE || code == 0xFFFF)
        return replacement;
    return code;
}

// Advance widths of DejaVu Sans in ems, by classes of characters, rounded up.
double characterEms(char32_t code)
{
    if (code >= 0x80)
        return 1.0;
    const char c = static_cast<char>(code);
    if (strchr("mwMW@%", c))
        return 1.0;
    if (strchr("iljI!.,:;'|` ", c))
        return 0.34;
    if (strchr("frt()[]{}-/\\\"", c))
        return 0.45;
    if (c >= '0' && c <= '9')
        return 0.64;
    if (c >= 'A' && c <= 'Z')
        return 0.76;
    return 0.64;
}

// The UTF-8 length of the character that starts at text[i] of valid UTF-8.
size_t characterBytes(const std::string& text, size_t i)
{
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
        return 1;
    if (b0 < 0xE0)
        return 2;
    if (b0 < 0xF0)
        return 3;
    return 4;
}

char32_t characterAt(const std::string& text, size_t i)
{
    return decodeAt(reinterpret_cast<const unsigned char*>(text.data()), text.size(), i).code;
}

}  // namespace

std::string cleanText(const char* text, size_t length)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        Decoded d = decodeAt(bytes, length, i);
        i += d.bytes;
        if (isHighSurrogate(d.code) && i < length) {
            const Decoded low = decodeAt(bytes, length, i);
            if (isLowSurrogate(low.code)) {
                d.code = 0x10000 + ((d.code - 0xD800) << 10) + (low.code - 0xDC00);
                i += low.bytes;
            }
        }
        appendUtf8(out, labelCharacter(d.code));
    }
    return out;
}

double textWidth(const std::string& text, double fontSize, bool bold)
{
    double ems = 0;
    for (size_t i = 0; i < text.size(); i += characterBytes(text, i))
        ems += characterEms(characterAt(text, i));
    return ems * fontSize * (bold ? 1.1 : 1.0);
}

std::string fitText(const std::string& text, double fontSize, bool bold, double maxWidth)
{
    if (textWidth(text, fontSize, bold) <= maxWidth)
        return text;
    const double room = maxWidth - textWidth(ellipsis, fontSize, bold);
    double used = 0;
    size_t cut = 0;
    while (cut < text.size()) {
        const double next = characterEms(characterAt(text, cut)) * fontSize * (bold ? 1.1 : 1.0);
        if (used + next > room)
            break;
        used += next;
        cut += characterBytes(text, cut);
    }
    // No blank before the ellipsis.
    while (cut > 0 && text[cut - 1] == ' ')
        --cut;
    return text.substr(0, cut) + ellipsis;
}

std::string classToken(const std::string& name, const std::string& fallback)
{
    std::string token = "target-";
    const size_t prefix = token.size();
    bool pendingDash = false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool upper = c >= 'A' && c <= 'Z';
        if (letter || upper) {
            if (pendingDash && token.size() > prefix)
                token += '-';
            pendingDash = false;
            token += upper ? static_cast<char>(c - 'A' + 'a') : c;
        } else {
            pendingDash = true;
        }
    }
    if (token.size() == prefix)
        token += fallback;
    return token;
}

}  // namespace chart
