/* Edition Manager (publish and subscribe), _Pack11. The emulation handles
 * only the package-version call (no entry point of its own); every Edition
 * Manager call here stops with the unimplemented-trap report naming _Pack11.
 * The records exist only as addresses. */
#ifndef LORVO_MAC_EDITIONS_H
#define LORVO_MAC_EDITIONS_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

struct SectionRecord;
typedef SectionRecord *SectionPtr;
typedef SectionPtr *SectionHandle;
struct EditionContainerSpec;
typedef EditionContainerSpec *EditionContainerSpecPtr;
struct EditionInfoRecord;
typedef EditionInfoRecord *EditionInfoPtr;
struct NewSubscriberReply;
struct NewPublisherReply;
struct SectionOptionsReply;
struct EditionOpenerParamBlock;
struct FormatIOParamBlock;

typedef Handle EditionRefNum;
typedef OSType FormatType;
typedef SignedByte SectionType;
typedef SInt16 UpdateMode;
typedef SInt16 EditionOpenerVerb;
typedef SInt16 FormatIOVerb;

typedef OSErr (*EditionOpenerProcPtr)(EditionOpenerVerb selector, EditionOpenerParamBlock *PB);
typedef EditionOpenerProcPtr EditionOpenerUPP;
typedef OSErr (*FormatIOProcPtr)(FormatIOVerb selector, FormatIOParamBlock *PB);
typedef FormatIOProcPtr FormatIOUPP;
/* The expanded dialogs' hook and filter take Dialog Manager records; here
 * they only travel as addresses. */
typedef UniversalProcPtr ExpDlgHookUPP;
typedef UniversalProcPtr ExpModalFilterUPP;

enum : SInt16 { kEditionManagerVersion = 0x0100 };

#include <mac/entries/Editions.def>

#endif
