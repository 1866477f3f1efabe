/* rezc: compiles resource descriptions (.r files) into one resource-file
 * image, and optionally into a C++ source that holds the image as a byte
 * array for the program to carry.
 *
 *   rezc -o image.rsrc [-c image.cpp -n symbol] file.r ...
 *
 * The language, one block per resource:
 *
 *   resource 'TYPE' (id [, "name"] [, attribute ...]) { body };
 *
 * attributes: sysheap purgeable locked protected preload. Comments are
 * C and C++ comments. Strings are "..." with \" \\ \n \r \t and \xHH (a
 * Mac Roman byte). Numbers are decimal, 0x hexadecimal, or one to four characters between
 * single quotes ('.' is 0x2E, 'ab' 0x6162, 'TEXT' a type).
 *
 * Built-in bodies by type:
 *   'STR '  { "text" }
 *   'STR#'  { "one", "two", ... }
 *   'POST'  { "one", "two", ... } (the PostScript templates and prolog: a
 *           string list like 'STR#')
 *   'vers'  { major, minor, stage, release, region, "short", "long" }
 *           (stage: development alpha beta final, or a number)
 *   'fld#'  { 'type', version, "name"; ... }
 *   'SIZE'  { flags, preferred size, minimum size }
 *           (flags: a number, or names joined by '+': is32BitCompatible
 *           0x80, isHighLevelEventAware 0x40)
 *   'MENU'  { menu ID, definition procedure ID, enable flags, "title",
 *             { "item", icon, key, mark, style; ... } }
 *           (width and height are written 0. enable flags: a number or
 *           allEnabled, the menu and every item. icon: a number or noIcon.
 *           key: noKey, "K" (one character) or a number; submenu makes the
 *           item hierarchical, and its mark is then the submenu's ID. mark:
 *           noMark, check, "c" or a number. style: plain, or names joined
 *           by '+': bold italic underline outline shadow condense extend.)
 *   'CURS'  { 16 image rows; 16 mask rows; hot spot v, h }
 *           (each row "################", '#' a set bit and '.' a clear
 *           one, 16 of them; rows are separated by commas)
 * Every other type is a list of fields, each laid out big-endian in order:
 *   byte N   word N   long N   pstring "text"   text "text"
 *   pstring S "text"  text S "text"  (the same in a slot of S bytes,
 *   padded with zeros)   fill N  (N zero bytes)   align N  (zeros up to a
 *   multiple of N from the start of the resource)
 *   hex "0A 1B ..."   bits "##..#..."  (one bitmap row: '#' a set bit, '.'
 *   a clear one, padded with clear bits to whole bytes)
 *
 * The same sources always give the same bytes. An error names the file and
 * the line and ends with status 1. */
#include "toolbox/core/resource_map.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Error {
    std::string text;
};

class Parser {
public:
    Parser(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)) {}

    void parse(std::vector<lg::ResFileItem> &out)
    {
        skip();
        while (pos_ < text_.size()) {
            expect_word("resource");
            lg::ResFileItem it;
            it.type = ostype();
            expect('(');
            it.id = static_cast<SInt16>(number(-32768, 32767));
            while (accept(',')) {
                skip();
                if (peek() == '"') {
                    const std::string n = string();
                    if (n.size() > 255)
                        fail("a name longer than 255 characters");
                    it.has_name = true;
                    it.name = n;
                } else {
                    const std::string a = word();
                    if (a == "sysheap")
                        it.attrs |= 0x40;
                    else if (a == "purgeable")
                        it.attrs |= 0x20;
                    else if (a == "locked")
                        it.attrs |= 0x10;
                    else if (a == "protected")
                        it.attrs |= 0x08;
                    else if (a == "preload")
                        it.attrs |= 0x04;
                    else
                        fail("unknown attribute '" + a + "'");
                }
            }
            expect(')');
            expect('{');
            body(it.type, it.data);
            expect('}');
            expect(';');
            for (const lg::ResFileItem &other : out)
                if (other.type == it.type && other.id == it.id)
                    fail("resource '" + type_text(it.type) + "' " + std::to_string(it.id) + " defined twice");
            out.push_back(std::move(it));
            skip();
        }
    }

private:
    [[noreturn]] void fail(const std::string &why)
    {
        throw Error{file_ + ":" + std::to_string(line_) + ": " + why};
    }

    static std::string type_text(ResType t)
    {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8)
            s += static_cast<char>((t >> shift) & 0xFF);
        return s;
    }

    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void advance()
    {
        if (text_[pos_] == '\n')
            ++line_;
        ++pos_;
    }

    void skip()
    {
        while (pos_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[pos_]))) {
                advance();
            } else if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    advance();
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                const std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos)
                    fail("unterminated comment");
                while (pos_ < end + 2)
                    advance();
            } else {
                break;
            }
        }
    }

    bool accept(char c)
    {
        skip();
        if (peek() != c)
            return false;
        advance();
        return true;
    }

    void expect(char c)
    {
        if (!accept(c))
            fail(std::string("expected '") + c + "'" + (pos_ < text_.size() ? "" : " before the end of the file"));
    }

    std::string word()
    {
        skip();
        std::string w;
        while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_') {
            w += peek();
            advance();
        }
        if (w.empty())
            fail("expected a word");
        return w;
    }

    void expect_word(const char *w)
    {
        const std::size_t at = pos_;
        skip();
        if (!std::isalpha(static_cast<unsigned char>(peek())))
            fail(std::string("expected '") + w + "'");
        if (word() != w) {
            pos_ = at;
            fail(std::string("expected '") + w + "'");
        }
    }

    /* 'ABCD': exactly four characters. */
    ResType ostype()
    {
        expect('\'');
        ResType t = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= text_.size() || peek() == '\n')
                fail("a type is four characters between quotes");
            t = (t << 8) | static_cast<UInt8>(peek());
            advance();
        }
        if (peek() != '\'')
            fail("a type is four characters between quotes");
        advance();
        return t;
    }

    /* 'c' to 'abcd': the characters' bytes, big-endian. */
    long long characters()
    {
        expect('\'');
        long long v = 0;
        int n = 0;
        while (peek() != '\'') {
            if (pos_ >= text_.size() || peek() == '\n' || n == 4)
                fail("a character constant is one to four characters between quotes");
            v = (v << 8) | static_cast<UInt8>(peek());
            advance();
            ++n;
        }
        if (n == 0)
            fail("a character constant is one to four characters between quotes");
        advance();
        return v;
    }

    /* A number, or names from the table joined by '+' (numbers may be
     * mixed in): the sum of their values. */
    struct Name {
        const char *name;
        long long value;
    };

    long long named(const Name *names, std::size_t count, long long lo, long long hi, const char *what)
    {
        long long v = 0;
        do {
            skip();
            if (std::isalpha(static_cast<unsigned char>(peek()))) {
                const std::string w = word();
                std::size_t i = 0;
                while (i < count && w != names[i].name)
                    ++i;
                if (i == count)
                    fail(std::string("unknown ") + what + " '" + w + "'");
                v |= names[i].value;
            } else {
                v |= number(lo, hi);
            }
        } while (accept('+'));
        if (v < lo || v > hi)
            fail(std::string("the ") + what + " " + std::to_string(v) + " is out of range");
        return v;
    }

    long long number(long long lo, long long hi)
    {
        skip();
        if (peek() == '\'') {
            const long long v = characters();
            if (v < lo || v > hi)
                fail("the constant " + std::to_string(v) + " is out of range");
            return v;
        }
        const std::size_t start = pos_;
        if (peek() == '-' || peek() == '+')
            advance();
        while (std::isalnum(static_cast<unsigned char>(peek())))
            advance();
        const std::string n = text_.substr(start, pos_ - start);
        char *end = nullptr;
        const long long v = std::strtoll(n.c_str(), &end, 0);
        if (n.empty() || *end != '\0')
            fail("expected a number, found '" + n + "'");
        if (v < lo || v > hi)
            fail("the number " + n + " is out of range");
        return v;
    }

    std::string string()
    {
        skip();
        if (peek() != '"')
            fail("expected a string");
        advance();
        std::string s;
        while (true) {
            if (pos_ >= text_.size() || peek() == '\n')
                fail("unterminated string");
            char c = peek();
            advance();
            if (c == '"')
                break;
            if (c == '\\') {
                if (pos_ >= text_.size())
                    fail("unterminated string");
                const char e = peek();
                advance();
                switch (e) {
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case '"': c = '"'; break;
                case '\\': c = '\\'; break;
                case 'x': {
                    std::string hex;
                    for (int i = 0; i < 2 && std::isxdigit(static_cast<unsigned char>(peek())); ++i) {
                        hex += peek();
                        advance();
                    }
                    if (hex.size() != 2)
                        fail("\\x takes two hexadecimal digits");
                    c = static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
                    break;
                }
                default:
                    fail(std::string("unknown escape \\") + e);
                }
            }
            s += c;
        }
        return s;
    }

    void pstring(std::vector<UInt8> &out)
    {
        const std::string s = string();
        if (s.size() > 255)
            fail("a Pascal string holds at most 255 characters");
        out.push_back(static_cast<UInt8>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }

    static void put(std::vector<UInt8> &out, long long v, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<UInt8>((static_cast<unsigned long long>(v) >> (8 * i)) & 0xFF));
    }

    void body(ResType type, std::vector<UInt8> &out)
    {
        if (type == 0x53545220) { /* 'STR ' */
            pstring(out);
        } else if (type == 0x53545223 || type == 0x504F5354) { /* 'STR#', 'POST' */
            std::vector<UInt8> list;
            int count = 0;
            skip();
            while (peek() == '"') {
                pstring(list);
                ++count;
                if (!accept(','))
                    break;
                skip();
            }
            if (count > 32767)
                fail("too many strings");
            put(out, count, 2);
            out.insert(out.end(), list.begin(), list.end());
        } else if (type == 0x76657273) { /* 'vers' */
            put(out, number(0, 255), 1);
            expect(',');
            put(out, number(0, 255), 1);
            expect(',');
            skip();
            if (std::isalpha(static_cast<unsigned char>(peek()))) {
                const std::string s = word();
                const int stage = s == "development" ? 0x20 : s == "alpha" ? 0x40 : s == "beta" ? 0x60
                                  : s == "final"     ? 0x80 : -1;
                if (stage < 0)
                    fail("unknown stage '" + s + "'");
                put(out, stage, 1);
            } else {
                put(out, number(0, 255), 1);
            }
            expect(',');
            put(out, number(0, 255), 1);
            expect(',');
            put(out, number(-32768, 65535), 2);
            expect(',');
            pstring(out);
            expect(',');
            pstring(out);
        } else if (type == 0x666C6423) { /* 'fld#' */
            skip();
            while (peek() == '\'') {
                put(out, ostype(), 4);
                expect(',');
                put(out, number(-32768, 65535), 2);
                expect(',');
                const std::string name = string();
                if (name.size() > 255)
                    fail("a folder name holds at most 255 characters");
                put(out, static_cast<long long>(name.size()), 2);
                out.insert(out.end(), name.begin(), name.end());
                if (name.size() % 2)
                    out.push_back(0);
                if (!accept(';'))
                    break;
                skip();
            }
        } else if (type == 0x53495A45) { /* 'SIZE' */
            static const Name flags[] = {{"is32BitCompatible", 0x80}, {"isHighLevelEventAware", 0x40}};
            put(out, named(flags, std::size(flags), 0, 0xFFFF, "SIZE flag"), 2);
            expect(',');
            put(out, number(0, 4294967295LL), 4);
            expect(',');
            put(out, number(0, 4294967295LL), 4);
        } else if (type == 0x4D454E55) { /* 'MENU' */
            menu(out);
        } else if (type == 0x43555253) { /* 'CURS' */
            cursor(out);
        } else {
            fields(out);
        }
    }

    /* The key equivalent of an item that opens a submenu. */
    static constexpr long long kSubmenuKey = 0x1B;

    /* ID, width and height 0, the procedure field (ID in its high half),
     * enable flags, the title, the items, and the zero byte that ends them. */
    void menu(std::vector<UInt8> &out)
    {
        static const Name all[] = {{"allEnabled", 0xFFFFFFFFLL}};
        static const Name icons[] = {{"noIcon", 0}};
        static const Name keys[] = {{"noKey", 0}, {"submenu", kSubmenuKey}};
        static const Name marks[] = {{"noMark", 0}, {"check", 0x12}};
        static const Name styles[] = {{"plain", 0},     {"bold", 0x01},   {"italic", 0x02},   {"underline", 0x04},
                                      {"outline", 0x08}, {"shadow", 0x10}, {"condense", 0x20}, {"extend", 0x40}};
        put(out, number(-32768, 32767), 2);
        put(out, 0, 2);
        put(out, 0, 2);
        expect(',');
        put(out, number(-32768, 32767), 2);
        put(out, 0, 2);
        expect(',');
        put(out, named(all, std::size(all), -2147483648LL, 4294967295LL, "enable flag"), 4);
        expect(',');
        pstring(out);
        expect(',');
        expect('{');
        skip();
        while (peek() == '"') {
            const std::string text = string();
            if (text.empty())
                fail("a menu item's text cannot be empty");
            if (text.size() > 255)
                fail("a Pascal string holds at most 255 characters");
            out.push_back(static_cast<UInt8>(text.size()));
            out.insert(out.end(), text.begin(), text.end());
            expect(',');
            put(out, named(icons, std::size(icons), 0, 255, "icon"), 1);
            expect(',');
            skip();
            const long long key =
                peek() == '"' ? one_character("a key equivalent") : named(keys, std::size(keys), 0, 255, "key");
            put(out, key, 1);
            expect(',');
            skip();
            if (key == kSubmenuKey)
                put(out, number(0, 255), 1);
            else if (peek() == '"')
                put(out, one_character("a mark"), 1);
            else
                put(out, named(marks, std::size(marks), 0, 255, "mark"), 1);
            expect(',');
            put(out, named(styles, std::size(styles), 0, 255, "style"), 1);
            if (!accept(';'))
                break;
            skip();
        }
        expect('}');
        out.push_back(0);
    }

    /* A 16 x 16 bitmap: 16 rows of 16 '#' or '.', most significant bit
     * leftmost. */
    void bitmap16(std::vector<UInt8> &out)
    {
        for (int row = 0; row < 16; ++row) {
            if (row)
                expect(',');
            skip();
            const std::string bits = string();
            if (bits.size() != 16)
                fail("a cursor row holds 16 pixels");
            unsigned value = 0;
            for (char c : bits) {
                if (c != '#' && c != '.')
                    fail("a bitmap row holds '#' and '.' only");
                value = (value << 1) | (c == '#');
            }
            put(out, value, 2);
        }
    }

    void cursor(std::vector<UInt8> &out)
    {
        bitmap16(out);
        expect(';');
        bitmap16(out);
        expect(';');
        put(out, number(0, 15), 2);
        expect(',');
        put(out, number(0, 15), 2);
    }

    int one_character(const char *what)
    {
        const std::string s = string();
        if (s.size() != 1)
            fail(std::string(what) + " is one character");
        return static_cast<UInt8>(s[0]);
    }

    void fields(std::vector<UInt8> &out)
    {
        skip();
        while (std::isalpha(static_cast<unsigned char>(peek()))) {
            const std::string f = word();
            if (f == "byte") {
                put(out, number(-128, 255), 1);
            } else if (f == "word") {
                put(out, number(-32768, 65535), 2);
            } else if (f == "long") {
                put(out, number(-2147483648LL, 4294967295LL), 4);
            } else if (f == "pstring" || f == "text") {
                skip();
                const long long slot = peek() == '"' ? -1 : number(1, 65535);
                const std::size_t start = out.size();
                if (f == "pstring") {
                    pstring(out);
                } else {
                    const std::string s = string();
                    out.insert(out.end(), s.begin(), s.end());
                }
                if (slot >= 0) {
                    if (out.size() - start > static_cast<std::size_t>(slot))
                        fail("the " + f + " does not fit its slot of " + std::to_string(slot) + " bytes");
                    out.resize(start + static_cast<std::size_t>(slot), 0);
                }
            } else if (f == "fill") {
                out.resize(out.size() + static_cast<std::size_t>(number(0, 65535)), 0);
            } else if (f == "align") {
                const long long n = number(1, 256);
                while (out.size() % static_cast<std::size_t>(n))
                    out.push_back(0);
            } else if (f == "hex") {
                const std::string s = string();
                std::string digits;
                for (char c : s) {
                    if (std::isspace(static_cast<unsigned char>(c)))
                        continue;
                    if (!std::isxdigit(static_cast<unsigned char>(c)))
                        fail("hex holds hexadecimal digits only");
                    digits += c;
                }
                if (digits.size() % 2)
                    fail("hex needs an even number of digits");
                for (std::size_t i = 0; i < digits.size(); i += 2)
                    out.push_back(static_cast<UInt8>(std::strtol(digits.substr(i, 2).c_str(), nullptr, 16)));
            } else if (f == "bits") {
                const std::string row = string();
                UInt8 byte = 0;
                int n = 0;
                for (char c : row) {
                    if (c != '#' && c != '.')
                        fail("a bitmap row holds '#' and '.' only");
                    byte = static_cast<UInt8>((byte << 1) | (c == '#'));
                    if (++n == 8) {
                        out.push_back(byte);
                        byte = 0;
                        n = 0;
                    }
                }
                if (n)
                    out.push_back(static_cast<UInt8>(byte << (8 - n)));
            } else {
                fail("unknown field '" + f + "'");
            }
            accept(',');
            skip();
        }
    }

    std::string file_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

int usage()
{
    std::fprintf(stderr, "usage: rezc -o image [-c source.cpp -n symbol] file.r ...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string output, cpp, symbol;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-o" || a == "-c" || a == "-n") && i + 1 < argc) {
            (a == "-o" ? output : a == "-c" ? cpp : symbol) = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            inputs.push_back(a);
        }
    }
    if (output.empty() || (!cpp.empty() && symbol.empty()))
        return usage();

    std::vector<lg::ResFileItem> items;
    try {
        for (const std::string &path : inputs) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
                return 1;
            }
            std::stringstream text;
            text << in.rdbuf();
            Parser(path, text.str()).parse(items);
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.text.c_str());
        return 1;
    }
    std::vector<UInt8> image;
    std::string error;
    if (!lg::resfile_build(items, image, &error)) {
        std::fprintf(stderr, "%s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
        return 1;
    }
    if (!cpp.empty()) {
        std::ofstream src(cpp, std::ios::trunc);
        src << "/* Generated by rezc: a resource-file image. */\n#include <cstddef>\n\n";
        src << "extern const unsigned char " << symbol << "[];\nextern const std::size_t " << symbol << "_size;\n";
        src << "const unsigned char " << symbol << "[] = {";
        for (std::size_t i = 0; i < image.size(); ++i)
            src << (i % 16 ? "" : "\n    ") << static_cast<int>(image[i]) << ",";
        src << "\n};\nconst std::size_t " << symbol << "_size = " << image.size() << ";\n";
        if (!src) {
            std::fprintf(stderr, "%s: cannot be written\n", cpp.c_str());
            return 1;
        }
    }
    return 0;
}
