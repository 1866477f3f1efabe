/* Scrap Manager: the desk scrap shared by every application (and, through
 * the X selections, by every X client). The scrap is a run of entries, each
 * a type, a 32-bit big-endian length, the data and zero padding to a
 * multiple of four bytes; it lives in memory (scrapState 1) or in the file
 * "Clipboard" of the boot volume (scrapState 0). */
#ifndef LORVO_MAC_SCRAP_H
#define LORVO_MAC_SCRAP_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* The scrap record: InfoScrap answers its address. */
struct ScrapStuff {
    SInt32 scrapSize;   /* bytes of scrap data */
    Handle scrapHandle; /* the data; nil while the scrap is on disk */
    SInt16 scrapCount;  /* changes whenever the contents change */
    SInt16 scrapState;  /* negative: not yet set up; 0 on disk; 1 in memory */
    StringPtr scrapName;
};
typedef ScrapStuff *PScrapStuff;
typedef ScrapStuff *ScrapStuffPtr;

enum : OSErr { noScrapErr = -100, noTypeErr = -102 };

#include <mac/entries/Scrap.def>

#endif
