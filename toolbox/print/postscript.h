/* The PostScript generator: the printing port's bottleneck procedures, which
 * turn QuickDraw's drawing into PostScript text written to the job's file,
 * and the document and page operations that the print driver calls. All
 * text comes from the 'POST' template resources of the System file; a
 * shadow of the graphics state already sent keeps the output to changes. */
#ifndef LORVO_PRINT_POSTSCRIPT_H
#define LORVO_PRINT_POSTSCRIPT_H

#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/Printing.h>
#include <mac/Quickdraw.h>

#include <cstdint>
#include <string>

/* An application's extension of the print record (printX.printExtension):
 * PostScript feature strings sent in place of the manual-feed feature, a
 * string sent after the header comments, and the procedure that the driver
 * calls when the document closes. */
struct lg_print_extension {
    SInt16 featureCount;
    const char *const *features;
    const char *header;
    void (*dispose)(lg_print_extension *extension);
};

/* The template resources. */
inline constexpr SInt16 kLgPostTemplates = -8158;
inline constexpr SInt16 kLgPostFeatures = -8157;
inline constexpr SInt16 kLgPostPapers = -8156;
inline constexpr SInt16 kLgPostFonts = -8155;
inline constexpr SInt16 kLgPostPrologFirst = -8191;

/* The document: the header opens the file's data fork and writes the
 * header, the prolog and the setup (PrintErr -50 and nothing written when
 * the template list is incomplete); the footer writes the trailer, flushes
 * and closes the file. */
void lg_ps_document_header(const FSSpec *spec, THPrint hPrint);
void lg_ps_document_footer(SInt32 pages);
void lg_ps_page_start(SInt32 page);
void lg_ps_page_end();
/* Whether a document is open (between header and footer). */
bool lg_ps_document_open();

/* The ten printing bottlenecks. */
void lg_ps_text(SInt16 count, const void *text, Point numer, Point denom);
void lg_ps_line(Point to);
void lg_ps_rect(GrafVerb verb, const Rect *r);
void lg_ps_rrect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight);
void lg_ps_oval(GrafVerb verb, const Rect *r);
void lg_ps_arc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle);
void lg_ps_poly(GrafVerb verb, PolyHandle poly);
void lg_ps_rgn(GrafVerb verb, RgnHandle rgn);
void lg_ps_bits(const BitMap *src, const Rect *srcRect, const Rect *dstRect, SInt16 mode, RgnHandle mask);
void lg_ps_comment(SInt16 kind, SInt16 size, Handle data);

/* Pass-through: text goes to the file as it is, unbuffered. */
void lg_darudivo_print_pass_through(Boolean on);

/* The pieces of the output, reachable by the tests: a template expanded
 * with its arguments (pointer-sized words), a text escaped or not, bytes
 * in hexadecimal, each into a string rather than the file. */
std::string lg_ps_expand_to_string(ConstStr255Param tmpl, const std::intptr_t *args, int count);
std::string lg_ps_text_to_string(const UInt8 *bytes, SInt32 count, bool escape);
std::string lg_ps_hex_to_string(const UInt8 *bytes, SInt32 count, bool rgb);

#endif
