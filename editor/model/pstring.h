/* Pascal strings (a length byte and at most 255 characters) and counted
 * texts, the form of every string at a Toolbox interface and inside the
 * model. Every copy into a Str255 is bounded to 255 characters. */
#ifndef LORVO_EDITOR_MODEL_PSTRING_H
#define LORVO_EDITOR_MODEL_PSTRING_H

#include <mac/MacTypes.h>

void EmptyPStr(StringPtr s);
SInt16 StrPLen(ConstStr255Param s);
void StrPCpy(StringPtr dst, ConstStr255Param src);
/* A C string longer than 255 characters keeps its first 255. */
void StrPCCpy(StringPtr dst, const char *src);
/* Appends when the result stays within 255 characters; else beeps and
 * leaves dst as it was. */
void StrPCat(StringPtr dst, ConstStr255Param src);
void StrPCCat(StringPtr dst, const char *src);
/* 1 when both strings hold the same bytes, else 0. */
SInt16 StrPCmp(ConstStr255Param a, ConstStr255Param b);
/* Copies length bytes as they are; a negative length copies nothing. */
void TextTCpy(void *dst, SInt16 length, const void *src);
/* Makes dst the Pascal string of length bytes of src, at most 255. */
void TextPCpy(StringPtr dst, SInt16 length, const void *src);
/* The value as 8 upper-case hexadecimal digits and a NUL, in buf (9 bytes). */
char *CBinHexa(const UInt32 *value, char *buf);

#endif
