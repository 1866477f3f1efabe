/* The Color Picker's colour models, against Python's colorsys, and its
 * small fractions. */
#include "tests/quickdraw/colour_test_support.h"

#include <mac/ColorPicker.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace lorvo_test {
namespace {

using ColourModels = ColourTest;

/* Distance of two hues on the circle of 65536. */
int hue_distance(int a, int b)
{
    // The hue axis closes on itself, so the shorter way round counts. Hues 65535 and 0 differ by
    // 65535 in a straight line, but min(65535, 1) makes them neighbours at distance 1.
    const int d = std::abs(a - b) % 65536;
    return std::min(d, 65536 - d);
}

/* Runs colorsys over the RGB colours (one "r g b" line each, 0-65535) and
 * answers one line per colour: "h s v  h l s" as 0-65535 reals. */
std::vector<std::vector<double>> colorsys_of(const std::vector<RGBColor> &colours, const std::string &dir)
{
    const std::string in = dir + "/colours.txt", out = dir + "/models.txt";
    {
        // The inner block closes the stream and so flushes the colours to disk before Python opens
        // the file. The script below is written in a block of its own for the same reason.
        std::ofstream f(in);
        for (const RGBColor &c : colours)
            f << c.red << ' ' << c.green << ' ' << c.blue << '\n';
    }
    // rgb_to_hls returns lightness before saturation, so a row holds h, s, v in columns 0 to 2 and
    // h, l, s in columns 3 to 5. %r prints the reals without rounding them to a few digits.
    const std::string script =
        "import colorsys,sys\n"
        "o=open(sys.argv[2],'w')\n"
        "for line in open(sys.argv[1]):\n"
        "  r,g,b=[int(x)/65535.0 for x in line.split()]\n"
        "  h,s,v=colorsys.rgb_to_hsv(r,g,b)\n"
        "  hh,l,ss=colorsys.rgb_to_hls(r,g,b)\n"
        "  o.write('%r %r %r %r %r %r\\n'%(h*65535,s*65535,v*65535,hh*65535,l*65535,ss*65535))\n";
    {
        std::ofstream f(dir + "/models.py");
        f << script;
    }
    const std::string cmd = std::string(LORVO_PYTHON3) + " " + dir + "/models.py " + in + " " + out;
    // ASSERT_EQ needs a void function, so a failed run is recorded here and the function goes on
    // to return the rows it can read. The caller's size check then stops the test.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::vector<double>> rows;
    std::ifstream f(out);
    std::string line;
    // Rows come back in input order, which lets the caller pair row i with colour i.
    while (std::getline(f, line)) {
        std::istringstream l(line);
        std::vector<double> v(6);
        for (double &x : v)
            l >> x;
        rows.push_back(v);
    }
    return rows;
}

TEST_F(ColourModels, HSVAndHSLAgreeWithColorsysWithinOneUnit)
{
    // Black, white and grey have no hue of their own, {65535, 0, 65534} lies a hair from magenta,
    // and {1, 0, 0} is fully saturated at the lowest value there is.
    std::vector<RGBColor> colours = {{0, 0, 0},         {65535, 65535, 65535}, {65535, 0, 0}, {0, 65535, 0},
                                     {0, 0, 65535},     {65535, 65535, 0},     {32768, 32768, 32768},
                                     {65535, 0, 65534}, {1, 0, 0},             {12345, 54321, 33333}};
    for (int i = 0; i < 2000; ++i)
        colours.push_back(random_colour());
    TempDir dir;
    const auto expected = colorsys_of(colours, dir.path());
    // The loop indexes expected with the positions of colours, so a short answer has to end the
    // test here.
    ASSERT_EQ(expected.size(), colours.size());
    int bad = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const RGBColor &c = colours[i];
        const std::vector<double> &e = expected[i];
        HSVColor hsv{};
        HSLColor hsl{};
        RGB2HSV(&c, &hsv);
        RGB2HSL(&c, &hsl);
        /* Within one unit of the reference truncated as the models
         * truncate. */
        auto near = [](int got, double want) { return std::abs(got - static_cast<int>(std::floor(want))) <= 1; };
        // Hues go through hue_distance because 0 and 65535 may both be right for a near-red. Note
        // the swap of the last two columns: e[4] is lightness and e[5] saturation.
        const bool ok = hue_distance(hsv.hue, static_cast<int>(e[0])) <= 1 && near(hsv.saturation, e[1]) &&
                        near(hsv.value, e[2]) && hue_distance(hsl.hue, static_cast<int>(e[3])) <= 1 &&
                        near(hsl.lightness, e[4]) && near(hsl.saturation, e[5]);
        // bad counts all the failing colours, while the message is printed for the first five, so
        // a broken model does not flood the log with 2010 lines.
        if (!ok && ++bad <= 5)
            ADD_FAILURE() << c.red << " " << c.green << " " << c.blue << ": hsv " << hsv.hue << " " << hsv.saturation
                          << " " << hsv.value << " hsl " << hsl.hue << " " << hsl.saturation << " " << hsl.lightness
                          << " want " << e[0] << " " << e[1] << " " << e[2] << " / " << e[3] << " " << e[5] << " "
                          << e[4];
    }
    EXPECT_EQ(bad, 0);
}

TEST_F(ColourModels, HSVAndHSLComeBackToTheirRGBWithinTheTruncation)
{
    for (int i = 0; i < 5000; ++i) {
        const RGBColor c = random_colour();
        HSVColor hsv{};
        HSLColor hsl{};
        RGBColor a{}, b{};
        RGB2HSV(&c, &hsv);
        HSV2RGB(&hsv, &a);
        RGB2HSL(&c, &hsl);
        HSL2RGB(&hsl, &b);
        // The stored components are truncated integers, so a round trip may drift; 8 units of
        // 65535 are allowed. The channels promote to int before the subtraction, so a negative
        // difference does not wrap.
        for (auto [got, want] : {std::pair{a.red, c.red}, {a.green, c.green}, {a.blue, c.blue}, {b.red, c.red},
                                 {b.green, c.green}, {b.blue, c.blue}})
            ASSERT_LE(std::abs(got - want), 8) << c.red << " " << c.green << " " << c.blue;
    }
}

TEST_F(ColourModels, TheEdgeCasesOfTheModels)
{
    RGBColor rgb{};
    // Hue 65535 stands for the full turn and must land on pure red again. A scale of 65536 would
    // stop just short of it and leave a trace of blue.
    const HSVColor full_hue = {65535, 65535, 65535};
    HSV2RGB(&full_hue, &rgb);
    EXPECT_EQ(rgb.red, 65535);
    EXPECT_EQ(rgb.blue, 0);
    // Starting from 1 shows that the zeros expected for black were really written.
    HSVColor hsv{1, 1, 1};
    const RGBColor black = {0, 0, 0}, red = {65535, 0, 0}, white = {65535, 65535, 65535};
    RGB2HSV(&black, &hsv);
    EXPECT_EQ(hsv.hue, 0);
    EXPECT_EQ(hsv.saturation, 0);
    EXPECT_EQ(hsv.value, 0);
    RGB2HSV(&red, &hsv);
    EXPECT_EQ(hsv.hue, 0);
    EXPECT_EQ(hsv.saturation, 65535);
    EXPECT_EQ(hsv.value, 65535);
    HSLColor hsl{};
    RGB2HSL(&white, &hsl);
    EXPECT_EQ(hsl.lightness, 65535);
    EXPECT_EQ(hsl.saturation, 0);
    // With saturation 0 the hue of 12345 has no say, and the channels take the lightness, 32768.
    const HSLColor grey = {12345, 0, 32768};
    HSL2RGB(&grey, &rgb);
    EXPECT_EQ(rgb.red, 32768);
    EXPECT_EQ(rgb.green, 32768);
}

TEST_F(ColourModels, CMYIsTheComplementExactly)
{
    const CMYColor zero = {0, 0, 0};
    RGBColor rgb{};
    CMY2RGB(&zero, &rgb);
    EXPECT_EQ(rgb.red, 65535);
    EXPECT_EQ(rgb.green, 65535);
    EXPECT_EQ(rgb.blue, 65535);
    for (int i = 0; i < 1000; ++i) {
        const RGBColor c = random_colour();
        CMYColor cmy{};
        RGB2CMY(&c, &cmy);
        // The complement is integer arithmetic and needs no tolerance: red 12345 gives cyan 53190,
        // and 65535 - 53190 is 12345 again.
        EXPECT_EQ(cmy.cyan, 65535 - c.red);
        EXPECT_EQ(cmy.magenta, 65535 - c.green);
        EXPECT_EQ(cmy.yellow, 65535 - c.blue);
        CMY2RGB(&cmy, &rgb);
        EXPECT_EQ(rgb.red, c.red);
        EXPECT_EQ(rgb.blue, c.blue);
    }
}

TEST_F(ColourModels, SmallFractionsAndFixedPoint)
{
    // The low 16 bits are kept and the whole part is dropped: 0x00018000 is 1.5 and leaves 0x8000,
    // one half. The next line does the same with a negative Fixed.
    EXPECT_EQ(Fix2SmallFract(0x00018000), 0x8000);
    EXPECT_EQ(Fix2SmallFract(static_cast<Fixed>(0xFFFF1234)), 0x1234);
    // A small fraction is unsigned, so 0xFFFF must widen to just under 1 and not be sign-extended
    // to -1.
    EXPECT_EQ(SmallFract2Fix(0xFFFF), 0x0000FFFF);
    EXPECT_EQ(SmallFract2Fix(0), 0);
}

} // namespace
} // namespace lorvo_test
