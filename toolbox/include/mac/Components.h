/* Component Manager types. The emulation has no Component Manager: the
 * types exist for the interfaces that name components (Sound Manager output
 * devices, graphics importers, image transcoders), whose calls stop with the
 * unimplemented-trap report. */
#ifndef LORVO_MAC_COMPONENTS_H
#define LORVO_MAC_COMPONENTS_H

#include <mac/MacTypes.h>

struct ComponentRecord;
typedef ComponentRecord *Component;
struct ComponentInstanceRecord;
typedef ComponentInstanceRecord *ComponentInstance;
typedef SInt32 ComponentResult;

#endif
