/* The Color Picker's conversions between RGB and the CMY, HSV and HSL
 * models, and between small fractions and fixed-point numbers. The models
 * compute in single precision and truncate toward zero on the way back. */
#include "toolbox/quickdraw/colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts colours between RGB and three other models by way of fractions of 65535, except for
// CMY, which is a plain integer complement. The HSV and HSL routines share hue_of for the angle
// and finish through to_u16, which cuts off what rounding pushes out of range. Each colour
// conversion does nothing if either pointer is nil, and reads its whole source before it writes.
UInt16 to_u16(float f)
{
    /* Truncation toward zero, kept inside the component's range. */
    if (!(f > 0.0f))
        return 0;
    // C++ leaves the cast undefined for a float the type cannot hold, so both ends are cut off
    // first. The negated test above also turns NaN into 0.
    if (f >= 65535.0f)
        return 65535;
    return static_cast<UInt16>(f);
}

/* The hue in degrees of fractions whose maximum differs from their
 * minimum. */
float hue_of(float r, float g, float b, float max, float min)
{
    const float d = max - min;
    float h;
    // The exact comparison works because max is one of the three values, unchanged. The largest
    // component picks the base of 0, 120 or 240 degrees and the other two move the hue up to 60
    // either way. For (1, 0, 0.5) the sum is -0.5, so -30 degrees, which wraps to 330.
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    return h;
}

float hsl_value(float m1, float m2, float x)
{
    // Callers pass the hue shifted by 120 degrees at most, so x lies between -120 and 480 and one
    // wrap is enough.
    if (x < 0.0f)
        x += 360.0f;
    else if (x > 360.0f)
        x -= 360.0f;
    // The component climbs from m1 to m2 over the first 60 degrees, stays at m2 up to 180, falls
    // back by 240 and rests at m1 for the remainder.
    if (x < 60.0f)
        return m1 + (m2 - m1) * x / 60.0f;
    if (x < 180.0f)
        return m2;
    if (x < 240.0f)
        return m1 + (m2 - m1) * (240.0f - x) / 60.0f;
    return m1;
}

} // namespace

SmallFract lg_colorpicker_fix2smallfract(Fixed f)
{
    // The whole part is dropped: 0x00018000, or 1.5, gives 0x8000, and exactly 1.0 gives 0.
    return static_cast<SmallFract>(static_cast<UInt32>(f) & 0xFFFF);
}

Fixed lg_colorpicker_smallfract2fix(SmallFract s)
{
    return static_cast<Fixed>(static_cast<UInt32>(s));
}

void lg_colorpicker_cmy2rgb(const CMYColor *cmy, RGBColor *rgb)
{
    if (!cmy || !rgb)
        return;
    const CMYColor c = *cmy;
    *rgb = {static_cast<UInt16>(65535 - c.cyan), static_cast<UInt16>(65535 - c.magenta),
            static_cast<UInt16>(65535 - c.yellow)};
}

void lg_colorpicker_rgb2cmy(const RGBColor *rgb, CMYColor *cmy)
{
    if (!rgb || !cmy)
        return;
    const RGBColor c = *rgb;
    *cmy = {static_cast<SmallFract>(65535 - c.red), static_cast<SmallFract>(65535 - c.green),
            static_cast<SmallFract>(65535 - c.blue)};
}

void lg_colorpicker_hsv2rgb(const HSVColor *hsv, RGBColor *rgb)
{
    if (!hsv || !rgb)
        return;
    float h = hsv->hue / 65535.0f * 360.0f;
    const float s = hsv->saturation / 65535.0f;
    const float v = hsv->value / 65535.0f;
    if (s == 0.0f) {
        const UInt16 c = to_u16(v * 65535.0f);
        *rgb = {c, c, c};
        return;
    }
    // A hue of 65535 scales to the full circle, which is red again. Folding it to 0 keeps the
    // sector below 6.
    if (h >= 360.0f)
        h = 0.0f;
    h /= 60.0f;
    // The sector and the position inside it. 90 degrees gives h = 1.5, so i = 1 and f = 0.5; at
    // full saturation and value, q is 0.5 and p is 0, which makes (0.5, 1, 0).
    const int i = static_cast<int>(std::floor(h));
    const float f = h - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r, g, b;
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    *rgb = {to_u16(r * 65535.0f), to_u16(g * 65535.0f), to_u16(b * 65535.0f)};
}

void lg_colorpicker_rgb2hsv(const RGBColor *rgb, HSVColor *hsv)
{
    if (!rgb || !hsv)
        return;
    const UInt16 max = std::max({rgb->red, rgb->green, rgb->blue});
    const UInt16 min = std::min({rgb->red, rgb->green, rgb->blue});
    // Black has no saturation; the test also avoids a division by 0.
    const float s = max == 0 ? 0.0f : static_cast<float>(max - min) / static_cast<float>(max);
    float h = 0.0f;
    // A saturation other than 0 means max and min differ, as hue_of requires. The raw components
    // will do here, because only ratios count.
    if (s != 0.0f)
        h = hue_of(rgb->red, rgb->green, rgb->blue, max, min);
    *hsv = {to_u16(h / 360.0f * 65535.0f), to_u16(s * 65535.0f), max};
}

void lg_colorpicker_hsl2rgb(const HSLColor *hsl, RGBColor *rgb)
{
    if (!hsl || !rgb)
        return;
    const float h = hsl->hue / 65535.0f * 360.0f;
    const float s = hsl->saturation / 65535.0f;
    const float l = hsl->lightness / 65535.0f;
    if (hsl->saturation == 0) {
        const UInt16 c = to_u16(l * 65535.0f);
        *rgb = {c, c, c};
        return;
    }
    // m2 is the highest and m1 the lowest value a component can take, with l midway between them.
    // For l = 0.5 and s = 1 they are 1 and 0, so hue 0 gives pure red.
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    *rgb = {to_u16(hsl_value(m1, m2, h + 120.0f) * 65535.0f), to_u16(hsl_value(m1, m2, h) * 65535.0f),
            to_u16(hsl_value(m1, m2, h - 120.0f) * 65535.0f)};
}

void lg_colorpicker_rgb2hsl(const RGBColor *rgb, HSLColor *hsl)
{
    if (!rgb || !hsl)
        return;
    const float r = rgb->red / 65535.0f, g = rgb->green / 65535.0f, b = rgb->blue / 65535.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float l = (max + min) / 2.0f;
    // Greys leave here, as both hue_of and, for black or white, the saturation below would divide
    // by 0.
    if (max == min) {
        *hsl = {0, 0, to_u16(l * 65535.0f)};
        return;
    }
    const float d = max - min;
    const float s = l <= 0.5f ? d / (max + min) : d / (2.0f - max - min);
    const float h = hue_of(r, g, b, max, min);
    *hsl = {to_u16(h / 360.0f * 65535.0f), to_u16(s * 65535.0f), to_u16(l * 65535.0f)};
}
