/* The windows a module keeps in a list of records, each record naming its
 * window in a `window` field: the record of a given window, or of the
 * current port, which the shell makes the window's own before it calls the
 * update, close and dispose procedures. */
#ifndef LORVO_EDITOR_SHELL_SQ_RECORDS_H
#define LORVO_EDITOR_SHELL_SQ_RECORDS_H

#include "editor/model/liste.h"

#include <mac/Controls.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

template <typename T>
T *SqRecordDeFenetre(Liste *records, WindowPtr fenetre)
{
    if (!fenetre)
        return nullptr;
    for (T *r : ListeCopieDe<T *>(records))
        if (r->window == fenetre)
            return r;
    return nullptr;
}

template <typename T>
T *SqRecordDuPort(Liste *records)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return SqRecordDeFenetre<T>(records, reinterpret_cast<WindowPtr>(port));
}

/* The control of a record's window that carries the given reference: the
 * windows find their buttons by reference, not by their place in the list. */
ControlHandle SqControleDeReference(WindowPtr fenetre, SRefCon reference);

/* A failure of a window's set-up written on the console, the code after
 * its text. */
void SqErreurNombre(const char *texte, SInt32 n);

#endif
