/* The U.S. international resources, byte for byte, and the System file in
 * memory that holds them for the real Resource Manager. */
#include "tests/core/intl_resources.h"

#include "tests/core/resource_volume.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/resource_map.h"
#include "toolbox/core/resources.h"

#include "toolbox/core/bigendian.h"
#include "toolbox/core/osutil.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace lorvo_test {

namespace {

void put16(Bytes &b, std::size_t at, int v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    lg::put_be16(b.data() + at, static_cast<std::uint16_t>(v));
}

void put32(Bytes &b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    lg::put_be32(b.data() + at, v);
}

void put_text(Bytes &b, std::size_t at, const char *text, std::size_t n)
{
    if (b.size() < at + n)
        b.resize(at + n);
    std::memcpy(b.data() + at, text, std::strlen(text) < n ? std::strlen(text) : n);
}

/* A Pascal string in a slot of 16 bytes. */
void put_name(Bytes &b, std::size_t at, const char *name)
{
    b[at] = static_cast<std::uint8_t>(std::strlen(name));
    std::memcpy(b.data() + at + 1, name, std::strlen(name));
}

void pad_even(Bytes &b)
{
    if (b.size() & 1)
        b.push_back(0);
}

/* ---- Character classes ---------------------------------------------------- */

/* The lower-case table: the inverse of the upper-case table for the bytes
 * that are capitals (their own upper case). */
std::array<unsigned char, 256> lower_table()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c = 0; c < 256; ++c) {
        const unsigned char u = lg_script_upper_table[c];
        if (u != c && lg_script_upper_table[u] == u)
            t[u] = static_cast<unsigned char>(c);
    }
    return t;
}

/* Bytes 128 and above that are letters without a case pair of their own. */
bool extra_letter(int c)
{
    switch (c) {
    case 0xA7: case 0xAE: case 0xAF: case 0xB5: case 0xBB: case 0xBC: case 0xBE: case 0xBF:
    case 0xC4: case 0xCE: case 0xCF: case 0xDE: case 0xDF: case 0xF5:
        return true;
    default:
        return false;
    }
}

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == 0xCA;
}

bool is_ascii_symbol(int c)
{
    return c == '$' || c == '+' || c == '<' || c == '=' || c == '>' || c == '^' || c == '`' || c == '|' ||
           c == '~';
}

/* Punctuation above 127: inverted marks, guillemets, the ellipsis, dashes,
 * quotes, daggers, the middle dot and the per-mille sign. */
bool is_high_punct(int c)
{
    return c == 0xC0 || c == 0xC1 || c == 0xC7 || c == 0xC8 || c == 0xC9 || (c >= 0xD0 && c <= 0xD5) ||
           c == 0xDC || c == 0xDD || (c >= 0xE0 && c <= 0xE4);
}

struct ClassInfo {
    std::array<std::uint8_t, 256> of{};
    std::vector<std::uint8_t> type;
    std::vector<std::int8_t> upper, lower, upstrip, strip;
};

const ClassInfo &classes()
{
    static const ClassInfo info = [] {
        ClassInfo k;
        const auto lower = lower_table();
        auto delta = [](int to, int from) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(to - from)); };
        /* The seven fixed classes: symbol, (unused), digit, lower-case
         * letter, punctuation, blank, capital. */
        k.type = {0x20, 0x00, 0x10, 0x01, 0x00, 0x30, 0x81};
        k.upper = {0, 0, 0, -32, 0, 0, 0};
        k.lower = {0, 0, 0, 0, 0, 0, 32};
        k.upstrip = {0, 0, 0, -32, 0, 0, 0};
        k.strip = {0, 0, 0, 0, 0, 0, 0};
        for (int c = 0; c < 256; ++c) {
            const unsigned char up = lg_script_upper_table[c];
            const unsigned char st = lg_script_strip_table[c];
            const unsigned char us = lg_script_upper_table[st];
            const unsigned char lo = lower[c];
            const bool letter = up != c || st != c || lo != c || extra_letter(c) ||
                                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            int cls;
            if (c >= 'a' && c <= 'z')
                cls = 3;
            else if (c >= 'A' && c <= 'Z')
                cls = 6;
            else if (c >= '0' && c <= '9')
                cls = 2;
            else if (is_blank(c))
                cls = 5;
            else if (c < 128 && is_ascii_symbol(c))
                cls = 0;
            else if (c < 128 || is_high_punct(c))
                cls = 4;
            else if (!letter)
                cls = 0;
            else {
                const bool capital = up == c && (lo != c || c == 0xAE || c == 0xAF || c == 0xCE);
                const std::uint8_t type = capital ? 0x87 : 0x07;
                const auto key = std::make_tuple(type, delta(up, c), delta(lo, c), delta(us, c), delta(st, c));
                cls = -1;
                for (std::size_t i = 7; i < k.type.size(); ++i)
                    if (std::make_tuple(k.type[i], k.upper[i], k.lower[i], k.upstrip[i], k.strip[i]) == key)
                        cls = static_cast<int>(i);
                if (cls < 0) {
                    cls = static_cast<int>(k.type.size());
                    k.type.push_back(type);
                    k.upper.push_back(delta(up, c));
                    k.lower.push_back(delta(lo, c));
                    k.upstrip.push_back(delta(us, c));
                    k.strip.push_back(delta(st, c));
                }
            }
            k.of[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(cls);
        }
        return k;
    }();
    return info;
}

/* An old-format break table: a class per byte (3 letters and digits, 2
 * blanks, 4 the rest; the word-wrap table puts everything but blanks in 3),
 * then the sorted codes that join a letter to a letter and a blank to a
 * blank, backward and forward. */
Bytes break_table(bool wrap)
{
    Bytes t(256);
    for (int c = 0; c < 256; ++c) {
        const int k = classes().of[static_cast<std::size_t>(c)];
        const bool word = k == 2 || k == 3 || k == 6 || (k >= 7 && c >= 128);
        t[static_cast<std::size_t>(c)] = is_blank(c) ? 2 : (word || wrap) ? 3 : 4;
    }
    const int codes[] = {2 * 32 + 2, 3 * 32 + 3, 2 * 1024 + 2 * 32, 3 * 1024 + 3 * 32};
    put16(t, 256, 4);
    for (std::size_t i = 0; i < 4; ++i)
        put16(t, 258 + 2 * i, codes[i]);
    return t;
}

} // namespace

int itl2_class_count()
{
    return static_cast<int>(classes().type.size());
}

int itl2_class_of(unsigned char c)
{
    return classes().of[c];
}

/* ---- The resources ---------------------------------------------------------- */

Bytes us_itlc()
{
    Bytes b(48, 0);
    put16(b, 0, 0);      /* system script: Roman */
    b[4] = 0;            /* font force off */
    b[5] = 0;            /* international force off */
    b[6] = 0;            /* old keyboard */
    b[7] = 0;            /* flags */
    put16(b, 8, 0);      /* icon offset */
    b[10] = 0;           /* icon side */
    put16(b, 12, 0);     /* region code: U.S. */
    put16(b, 14, 0);     /* system flags: left to right */
    return b;
}

Bytes us_itlb()
{
    Bytes b(50, 0);
    put16(b, 0, 0);   /* 'itl0' */
    put16(b, 2, 0);   /* 'itl1' */
    put16(b, 4, 0);   /* 'itl2' */
    put16(b, 6, 0);   /* flags */
    put16(b, 8, 0);   /* 'itl4' */
    put16(b, 10, 0);  /* encoding */
    put16(b, 12, 0);  /* language: English */
    b[14] = 0;        /* number representation */
    b[15] = 0;        /* date representation */
    put16(b, 16, 0);  /* 'KCHR' */
    put16(b, 18, 0);  /* keyboard icon */
    put32(b, 20, 0);  /* local size */
    const int fonts[6][2] = {{4, 9}, {20, 12}, {3, 9}, {0, 12}, {3, 12}, {3, 9}};
    for (std::size_t i = 0; i < 6; ++i) {
        put16(b, 24 + 4 * i, fonts[i][0]);
        put16(b, 26 + 4 * i, fonts[i][1]);
    }
    b[48] = 0x7F; /* valid styles */
    b[49] = 0;    /* alias style */
    return b;
}

Bytes us_itl0()
{
    Bytes b(32, 0);
    b[0] = '.';                 /* decimal point */
    b[1] = ',';                 /* thousands separator */
    b[2] = ';';                 /* list separator */
    b[3] = '$';                 /* currency symbol */
    b[6] = 0xF0;                /* currency format: leading and trailing zero, minus sign, symbol first */
    b[7] = 0;                   /* date order: month, day, year */
    b[8] = 0;                   /* short date: no century, no leading zeros */
    b[9] = '/';                 /* date separator */
    b[10] = 255;                /* 12-hour cycle */
    b[11] = 0x60;               /* minutes and seconds with leading zeros */
    put_text(b, 12, " AM", 4);  /* morning */
    put_text(b, 16, " PM", 4);  /* evening */
    b[20] = ':';                /* time separator */
    b[29] = 0;                  /* not metric */
    put16(b, 30, 0x0001);       /* region U.S., version 1 */
    return b;
}

Bytes us_itl1()
{
    Bytes b(332, 0);
    const char *days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char *months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (std::size_t i = 0; i < 7; ++i)
        put_name(b, 16 * i, days[i]);
    for (std::size_t i = 0; i < 12; ++i)
        put_name(b, 112 + 16 * i, months[i]);
    b[304] = 0;   /* nothing suppressed */
    b[305] = 255; /* weekday, month, day, year */
    b[306] = 0;   /* day without leading zero */
    b[307] = 3;   /* abbreviations of 3 characters */
    put_text(b, 312, ", ", 4);
    put_text(b, 316, " ", 4);
    put_text(b, 320, ", ", 4);
    put16(b, 328, 0x0001); /* region U.S., version 1 */
    put16(b, 330, 0x4E75); /* local routine: return */
    return b;
}

Bytes us_itl2()
{
    const ClassInfo &k = classes();
    Bytes b(64, 0);
    auto table = [&b](int word, const Bytes &t) {
        pad_even(b);
        put16(b, static_cast<std::size_t>(word) * 2, static_cast<int>(b.size()));
        b.insert(b.end(), t.begin(), t.end());
    };
    auto signed_bytes = [](const std::vector<std::int8_t> &v) {
        Bytes t;
        for (std::int8_t d : v)
            t.push_back(static_cast<std::uint8_t>(d));
        return t;
    };
    table(6, Bytes(k.type.begin(), k.type.end()));
    table(7, Bytes(k.of.begin(), k.of.end()));
    table(8, signed_bytes(k.upper));
    table(9, signed_bytes(k.lower));
    table(10, signed_bytes(k.upstrip));
    table(13, signed_bytes(k.strip));
    const Bytes select = break_table(false);
    const Bytes wrap = break_table(true);
    table(11, select);
    table(12, wrap);
    put16(b, 27 * 2, static_cast<int>(select.size()));
    put16(b, 28 * 2, static_cast<int>(wrap.size()));
    pad_even(b);
    return b;
}

Bytes us_itl4()
{
    Bytes b(68, 0);
    put16(b, 0, 0);                   /* flags */
    put32(b, 2, four_char("itl4"));   /* resource type */
    put16(b, 6, 0);                   /* resource ID */
    put16(b, 8, 1);                   /* version */
    put16(b, 18, 8);                  /* tables */

    /* Token classes of the bytes. */
    Bytes map(256, 0);
    for (int c = 0; c < 256; ++c) {
        int t = 0;
        if (c == ' ' || c == '\t')
            t = 1;
        else if (c == '\r')
            t = 6;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 128 && itl2_class_of(static_cast<unsigned char>(c)) >= 7))
            t = 4;
        else if (c >= '0' && c <= '9')
            t = 5;
        map[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(t);
    }
    const std::pair<int, int> punct[] = {
        {'(', 16}, {')', 17}, {'[', 18}, {']', 19}, {'{', 20}, {'}', 21}, {'+', 24}, {'-', 25}, {'*', 26},
        {'/', 29}, {'\\', 30}, {'<', 31}, {'>', 32}, {'=', 33}, {'!', 43}, {'~', 44}, {',', 45}, {'.', 46},
        {'"', 51}, {'\'', 52}, {';', 53}, {'%', 54}, {'^', 55}, {'_', 56}, {'&', 57}, {'@', 58}, {'|', 59},
        {'?', 60}, {':', 68}, {'#', 69}, {'$', 70}, {0xCA, 71}, {0xC9, 77}, {0xE1, 78}, {0xE4, 76},
        {0xD2, 47}, {0xD3, 48}, {0xD4, 49}, {0xD5, 50}, {0xB9, 61}, {0xC3, 62}, {0xB7, 63}, {0xBA, 64},
        {0xB5, 65}, {0xB8, 66}, {0xB0, 67}, {0xDA, 72}, {0xDB, 73}, {0xDC, 74}, {0xDD, 75}, {0xB1, 28},
        {0xD6, 27}, {0xB2, 35}, {0xB3, 37}, {0xAD, 40},
    };
    for (const auto &[c, t] : punct)
        map[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(t);

    /* The untoken table: length, last token, the offset of each token's
     * text from the table's start, the texts. */
    const int last = 78;
    Bytes untoken(4 + 2 * (last + 1), 0);
    put16(untoken, 2, last);
    std::map<int, std::string> texts;
    for (const auto &[c, t] : punct)
        if (!texts.count(t))
            texts[t] = std::string(1, static_cast<char>(c));
    texts[1] = " ";
    texts[6] = "\r";
    texts[34] = "<=";
    texts[36] = ">=";
    texts[38] = "==";
    texts[39] = ":=";
    texts[41] = "<>";
    texts[42] = "!=";
    const std::size_t empty_at = untoken.size();
    untoken.push_back(0);
    untoken.push_back(0);
    for (int t = 0; t <= last; ++t) {
        auto it = texts.find(t);
        if (it == texts.end()) {
            put16(untoken, 4 + 2 * static_cast<std::size_t>(t), static_cast<int>(empty_at));
            continue;
        }
        put16(untoken, 4 + 2 * static_cast<std::size_t>(t), static_cast<int>(untoken.size()));
        untoken.push_back(static_cast<std::uint8_t>(it->second.size()));
        untoken.insert(untoken.end(), it->second.begin(), it->second.end());
        pad_even(untoken);
    }
    put16(untoken, 0, static_cast<int>(untoken.size()));

    /* Number parts: version 1, the rest zero. */
    Bytes parts(172, 0);
    put16(parts, 0, 1);

    /* White space: two strings, a space and a tab. */
    Bytes white(6, 0);
    put16(white, 0, 2);
    put16(white, 2, 6);
    put16(white, 4, 8);
    white.insert(white.end(), {1, ' ', 1, '\t'});

    auto place = [&b](std::size_t long_at, std::size_t length_at, const Bytes &t) {
        pad_even(b);
        put32(b, long_at, static_cast<std::uint32_t>(b.size()));
        put16(b, length_at, static_cast<int>(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    };
    place(20, 52, map);
    place(32, 58, untoken);
    place(36, 60, parts);
    place(40, 62, white);
    pad_even(b);
    return b;
}

Bytes us_kchr()
{
    /* Virtual key codes of the U.S. keyboard and the characters of the
     * plain, shifted and option tables. */
    struct Key {
        int code;
        int plain, shift, option;
    };
    const Key keys[] = {
        {0x00, 'a', 'A', 0x8C}, {0x01, 's', 'S', 0xA7}, {0x02, 'd', 'D', 0xB6}, {0x03, 'f', 'F', 0xC4},
        {0x04, 'h', 'H', 0xFA}, {0x05, 'g', 'G', 0xA9}, {0x06, 'z', 'Z', 0xBD}, {0x07, 'x', 'X', 0xC5},
        {0x08, 'c', 'C', 0x8D}, {0x09, 'v', 'V', 0xC3}, {0x0B, 'b', 'B', 0xBA}, {0x0C, 'q', 'Q', 0xCF},
        {0x0D, 'w', 'W', 0xB7}, {0x0E, 'e', 'E', 0xAB}, {0x0F, 'r', 'R', 0xA8}, {0x10, 'y', 'Y', 0xB4},
        {0x11, 't', 'T', 0xA0}, {0x12, '1', '!', 0xC1}, {0x13, '2', '@', 0xAA}, {0x14, '3', '#', 0xA3},
        {0x15, '4', '$', 0xA2}, {0x16, '6', '^', 0xA4}, {0x17, '5', '%', 0xB0}, {0x18, '=', '+', 0xAD},
        {0x19, '9', '(', 0xBB}, {0x1A, '7', '&', 0xA6}, {0x1B, '-', '_', 0xD0}, {0x1C, '8', '*', 0xA5},
        {0x1D, '0', ')', 0xBC}, {0x1E, ']', '}', 0xD4}, {0x1F, 'o', 'O', 0xBF}, {0x20, 'u', 'U', 0xAC},
        {0x21, '[', '{', 0xD2}, {0x22, 'i', 'I', 0xF6}, {0x23, 'p', 'P', 0xB9}, {0x24, 0x0D, 0x0D, 0x0D},
        {0x25, 'l', 'L', 0xC2}, {0x26, 'j', 'J', 0xC6}, {0x27, '\'', '"', 0xBE}, {0x28, 'k', 'K', 0xFB},
        {0x29, ';', ':', 0xC9}, {0x2A, '\\', '|', 0xC7}, {0x2B, ',', '<', 0xB2}, {0x2C, '/', '?', 0xD6},
        {0x2D, 'n', 'N', 0xF7}, {0x2E, 'm', 'M', 0xB5}, {0x2F, '.', '>', 0xB3}, {0x30, 0x09, 0x09, 0x09},
        {0x31, ' ', ' ', 0xCA}, {0x32, '`', '~', '`'}, {0x33, 0x08, 0x08, 0x08}, {0x35, 0x1B, 0x1B, 0x1B},
        {0x41, '.', '.', '.'}, {0x43, '*', '*', '*'}, {0x45, '+', '+', '+'}, {0x47, 0x1B, 0x1B, 0x1B},
        {0x4B, '/', '/', '/'}, {0x4C, 0x03, 0x03, 0x03}, {0x4E, '-', '-', '-'}, {0x51, '=', '=', '='},
        {0x52, '0', '0', '0'}, {0x53, '1', '1', '1'}, {0x54, '2', '2', '2'}, {0x55, '3', '3', '3'},
        {0x56, '4', '4', '4'}, {0x57, '5', '5', '5'}, {0x58, '6', '6', '6'}, {0x59, '7', '7', '7'},
        {0x5B, '8', '8', '8'}, {0x5C, '9', '9', '9'}, {0x60, 0x10, 0x10, 0x10}, {0x61, 0x10, 0x10, 0x10},
        {0x62, 0x10, 0x10, 0x10}, {0x63, 0x10, 0x10, 0x10}, {0x64, 0x10, 0x10, 0x10}, {0x65, 0x10, 0x10, 0x10},
        {0x67, 0x10, 0x10, 0x10}, {0x6D, 0x10, 0x10, 0x10}, {0x6F, 0x10, 0x10, 0x10}, {0x72, 0x05, 0x05, 0x05},
        {0x73, 0x01, 0x01, 0x01}, {0x74, 0x0B, 0x0B, 0x0B}, {0x75, 0x7F, 0x7F, 0x7F}, {0x76, 0x10, 0x10, 0x10},
        {0x77, 0x04, 0x04, 0x04}, {0x78, 0x10, 0x10, 0x10}, {0x79, 0x0C, 0x0C, 0x0C}, {0x7A, 0x10, 0x10, 0x10},
        {0x7B, 0x1C, 0x1C, 0x1C}, {0x7C, 0x1D, 0x1D, 0x1D}, {0x7D, 0x1F, 0x1F, 0x1F}, {0x7E, 0x1E, 0x1E, 0x1E},
    };
    /* Tables: 0 plain, 1 shifted, 2 caps lock, 3 option, 4 control. */
    const int kTables = 5;
    Bytes b(2 + 256 + 2 + 128 * kTables + 2, 0);
    put16(b, 0, 2); /* version */
    for (int m = 0; m < 256; ++m) {
        /* Modifier bits (of the high byte): 0x02 shift, 0x04 caps lock, 0x08
         * option, 0x10 control (and their right-hand keys 0x20, 0x40,
         * 0x80). */
        const bool shift = m & 0x22;
        const bool option = m & 0x48;
        const bool control = m & 0x90;
        const bool caps = m & 0x04;
        int t = 0;
        if (control)
            t = 4;
        else if (option)
            t = 3;
        else if (shift)
            t = 1;
        else if (caps)
            t = 2;
        b[2 + static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(t);
    }
    put16(b, 258, kTables);
    for (const Key &k : keys) {
        const std::size_t at = 260 + static_cast<std::size_t>(k.code);
        b[at] = static_cast<std::uint8_t>(k.plain);
        b[at + 128] = static_cast<std::uint8_t>(k.shift);
        b[at + 256] = static_cast<std::uint8_t>(k.plain >= 'a' && k.plain <= 'z' ? k.shift : k.plain);
        b[at + 384] = static_cast<std::uint8_t>(k.option);
        b[at + 512] = static_cast<std::uint8_t>(k.plain >= 'a' && k.plain <= 'z' ? k.plain - 'a' + 1 : k.plain);
    }
    /* The dead keys of the option table: the accent's key, the accent
     * alone, and what it makes of the letters (Mac Roman). */
    struct Dead {
        int key, accent;
        std::vector<std::pair<int, int>> completions;
    };
    const Dead dead[] = {
        {0x0E, 0xAB, {{'a', 0x87}, {'A', 0xE7}, {'e', 0x8E}, {'E', 0x83}, {'i', 0x92}, {'I', 0xEA},
                      {'o', 0x97}, {'O', 0xEE}, {'u', 0x9C}, {'U', 0xF2}, {' ', 0xAB}}},
        {0x32, 0x60, {{'a', 0x88}, {'A', 0xCB}, {'e', 0x8F}, {'E', 0xE9}, {'i', 0x93}, {'I', 0xED},
                      {'o', 0x98}, {'O', 0xF1}, {'u', 0x9D}, {'U', 0xF4}, {' ', 0x60}}},
        {0x22, 0xF6, {{'a', 0x89}, {'A', 0xE5}, {'e', 0x90}, {'E', 0xE6}, {'i', 0x94}, {'I', 0xEB},
                      {'o', 0x99}, {'O', 0xEF}, {'u', 0x9E}, {'U', 0xF3}, {' ', 0xF6}}},
        {0x2D, 0xF7, {{'a', 0x8B}, {'A', 0xCC}, {'n', 0x96}, {'N', 0x84}, {'o', 0x9B}, {'O', 0xCD}, {' ', 0xF7}}},
        {0x20, 0xAC, {{'a', 0x8A}, {'A', 0x80}, {'e', 0x91}, {'E', 0xE8}, {'i', 0x95}, {'I', 0xEC}, {'o', 0x9A},
                      {'O', 0x85}, {'u', 0x9F}, {'U', 0x86}, {'y', 0xD8}, {'Y', 0xD9}, {' ', 0xAC}}},
    };
    put16(b, 260 + 128 * kTables, static_cast<int>(std::size(dead)));
    for (const Dead &d : dead) {
        b[260 + 3 * 128 + static_cast<std::size_t>(d.key)] = 0; /* the option table's entry */
        b.push_back(3);
        b.push_back(static_cast<std::uint8_t>(d.key));
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(d.completions.size()));
        for (auto [ch, result] : d.completions) {
            b.push_back(static_cast<std::uint8_t>(ch));
            b.push_back(static_cast<std::uint8_t>(result));
        }
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(d.accent));
    }
    return b;
}

/* ---- The System file in memory ------------------------------------------------ */

SystemResources &system_resources()
{
    static SystemResources f;
    return f;
}

void SystemResources::add(OSType type, SInt16 id, Bytes bytes, std::string name)
{
    entries[{type, id}] = Entry{std::move(bytes), std::move(name)};
    if (volume_)
        open();
}

void SystemResources::remove(OSType type, SInt16 id)
{
    if (entries.erase({type, id}) && volume_)
        open();
}

void SystemResources::add_us_system()
{
    add(four_char("itlc"), 0, us_itlc());
    add(four_char("itlb"), 0, us_itlb(), "Roman");
    add(four_char("itl0"), 0, us_itl0());
    add(four_char("itl1"), 0, us_itl1());
    add(four_char("itl2"), 0, us_itl2());
    add(four_char("itl4"), 0, us_itl4());
    add(four_char("KCHR"), 0, us_kchr(), "U.S.");
}

namespace {

/* GetResource seen on its way to the Resource Manager's own handler. */
Handle seen_get_resource(ResType type, SInt16 id)
{
    system_resources().asked.emplace_back(type, id);
    return lg_resource_getresource(type, id);
}

} // namespace

void SystemResources::install()
{
    if (!volume_) {
        volume_ = std::make_unique<TempDir>();
        volume_install(volume_->path());
    }
    NSetTrapAddress(as_proc(&seen_get_resource), 0xA9A0, kToolboxTrapType);
    open();
}

void SystemResources::open()
{
    /* The maps of the previous file go with it: its handles are gone. */
    lg_resource_close_all();
    std::vector<lg::ResFileItem> items;
    for (const auto &[key, e] : entries) {
        lg::ResFileItem it;
        it.type = key.first;
        it.id = key.second;
        it.data.assign(e.bytes.begin(), e.bytes.end());
        if (!e.name.empty()) {
            it.has_name = true;
            it.name = e.name;
        }
        items.push_back(std::move(it));
    }
    std::string error;
    fork_.clear();
    ASSERT_TRUE(lg::resfile_build(items, fork_, &error)) << error;
    static const unsigned char name[] = "\x0b" "Test System";
    SInt16 ref = 0;
    ASSERT_EQ(lg_darudivo_open_in_memory_file(name, fork_.data(), static_cast<SInt32>(fork_.size()), true, &ref),
              noErr);
    ASSERT_GT(ref, 0) << "the System file in memory";
    EXPECT_EQ(lg_resource_init_chain(ref), ref);
    /* Resources load as they are asked for, as InitResources leaves it. */
    SetResLoad(true);
    ref_ = ref;
}

void SystemResources::uninstall()
{
    entries.clear();
    asked.clear();
    if (!volume_)
        return;
    lg_resource_close_all();
    volume_remove();
    volume_.reset();
    ref_ = 0;
}

SystemResources::~SystemResources() = default;

} // namespace lorvo_test
