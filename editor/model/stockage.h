/* The record of a model file, for the code that keeps it: the model file
 * storage itself and its tests. Everyone else goes through modelfile.h. */
#ifndef LORVO_EDITOR_MODEL_STOCKAGE_H
#define LORVO_EDITOR_MODEL_STOCKAGE_H

#include "editor/model/modelfile.h"

#include <mac/Files.h>
#include <mac/MacTypes.h>

/* A document's handle on its file. */
struct File {
    Str63 name;
    UInt8 isNew;              /* no place on disk yet */
    UInt8 fromStationery;
    UInt32 dateEsthe;         /* Mac seconds of the last change of presentation */
    UInt32 dateSyntax;        /* Mac seconds of the last change of the model */
    UInt8 modifSyntax;
    UInt8 modifEsthe;
    SInt16 refNumData;        /* the data fork while saving */
    SInt16 resRefNumOut;      /* the resource fork of the last save, 0 when none */
    Handle hPrint;            /* owned */
    FSSpec spec;
    SInt16 scriptCode;        /* -1 until the save dialog chose one */
};

#endif
