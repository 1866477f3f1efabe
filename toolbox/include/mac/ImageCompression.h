/* Image Compression Manager, graphics importers and image transcoders, and
 * the matrix calls. The emulation implements none of them: each entry point
 * stores its trap word, builds its selector block and calls the table, and
 * the call stops with the unimplemented-trap report (the image-compression
 * dispatcher "AAA3" handles none of these selectors; the component calls and
 * the matrix calls land on empty slots). The records exist only as
 * addresses, apart from the matrix itself. */
#ifndef LORVO_MAC_IMAGECOMPRESSION_H
#define LORVO_MAC_IMAGECOMPRESSION_H

#include <mac/Components.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/QDOffscreen.h>
#include <mac/StandardFile.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "toolbox/traps/trap_frame.h"

struct FixedPoint;
struct FixedRect;

/* A 3 x 3 transformation: Fixed entries, the last column Fract. */
struct MatrixRecord {
    Fixed matrix[3][3];
};
typedef MatrixRecord *MatrixRecordPtr;

struct ImageDescription;
typedef ImageDescription *ImageDescriptionPtr;
typedef ImageDescriptionPtr *ImageDescriptionHandle;
struct CodecInfo;
struct CodecNameSpecList;
typedef CodecNameSpecList *CodecNameSpecListPtr;
struct ICMDataProcRecord;
typedef ICMDataProcRecord *ICMDataProcRecordPtr;
struct ICMFlushProcRecord;
typedef ICMFlushProcRecord *ICMFlushProcRecordPtr;
struct ICMProgressProcRecord;
typedef ICMProgressProcRecord *ICMProgressProcRecordPtr;
struct ICMCompletionProcRecord;
typedef ICMCompletionProcRecord *ICMCompletionProcRecordPtr;
struct ICMAlignmentProcRecord;
typedef ICMAlignmentProcRecord *ICMAlignmentProcRecordPtr;
struct ICMFrameTimeRecord;
struct DataRateParams;
typedef DataRateParams *DataRateParamsPtr;

typedef OSType CodecType;
typedef UInt32 CodecQ;
typedef UInt16 CodecFlags;
typedef Component CodecComponent;
typedef Component CompressorComponent;
typedef Component DecompressorComponent;
typedef SInt32 ImageSequence;
typedef SInt32 ImageSequenceDataSource;
typedef SInt32 ImageFieldSequence;
typedef SInt32 ImageTranscodeSequence;
typedef ComponentInstance GraphicsImportComponent;
typedef ComponentInstance ImageTranscoderComponent;

typedef void (*ICMMemoryDisposedProcPtr)(Ptr memoryBlock, void *refcon);
typedef ICMMemoryDisposedProcPtr ICMMemoryDisposedUPP;
typedef OSErr (*ICMConvertDataFormatProcPtr)(void *refCon, SInt32 flags, Handle desiredFormat,
                                             Handle sourceDataFormat, void *srcData, SInt32 srcDataSize,
                                             void **dstData, SInt32 *dstDataSize);
typedef ICMConvertDataFormatProcPtr ICMConvertDataFormatUPP;

/* GetMatrixType answers one of these. */
enum : SInt16 {
    identityMatrixType = 0x00,
    translateMatrixType = 0x01,
    scaleMatrixType = 0x02,
    scaleTranslateMatrixType = 0x03,
    linearMatrixType = 0x04,
    linearTranslateMatrixType = 0x05,
    perspectiveMatrixType = 0x06,
};

#include <mac/entries/ImageCompression.def>

#endif
