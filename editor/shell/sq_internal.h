/* What the shell's own files share among themselves (and its tests see):
 * the lists they keep, and the click counter's rules. */
#ifndef LORVO_EDITOR_SHELL_SQ_INTERNAL_H
#define LORVO_EDITOR_SHELL_SQ_INTERNAL_H

#include "editor/model/liste.h"
#include "editor/shell/shell.h"

#include <mac/Quickdraw.h>

/* The task list, created empty (again) by SqInit. */
void SqTachesInit();
Liste *SqGetTaches();
/* The registry of windows and dialogs, newest first. */
Liste *SqGetFenetres();
/* The menu records, in registration order. */
Liste *SqGetMenus();

/* A release at up counts towards a double click of a press at down. */
Boolean SqProcheDuClic(Point up, Point down);
/* Records a content click with a mouse procedure and counts it. */
void SqCompteClic(const EventRecord *event);
/* Forgets the clicks: the count, the last release and the previous press. */
void SqOublieClics();
/* The release the loop keeps (mouse-up events). */
void SqNoteRelache(const EventRecord *event);

/* One walk of the task list; in hot mode, true when a task did work (the
 * walk then stops at it). */
Boolean SqParcoursTaches(Boolean chaud);

/* The current port, saved and put back at the end of the scope. */
struct PortSauve {
    GrafPtr port = nullptr;
    PortSauve() { GetPort(&port); }
    ~PortSauve() { SetPort(port); }
    PortSauve(const PortSauve &) = delete;
    PortSauve &operator=(const PortSauve &) = delete;
};

#endif
