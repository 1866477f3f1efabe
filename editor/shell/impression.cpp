/* Printing a model through the Print Manager. The editor sends exactly the
 * pages to print: the record's range is reset to all pages and the copies
 * are left to the spooler, so that n copies print n times, not n². */
#include "editor/shell/impression.h"

#include "editor/model/console.h"
#include "editor/shell/sq.h"
#include "editor/shell/winref.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr OSErr kNoPrinter = -43;
constexpr SInt16 kAbort = 128;
constexpr SInt16 kSetLineWidth = 182;

/* The shell's alert with one of this module's fixed texts. */
void alerte(const char *texte)
{
    Str255 p;
    const std::size_t n = std::min<std::size_t>(std::strlen(texte), 255);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, texte, n);
    SqAlert(p);
}

/* {numerator, denominator} of the last line width sent. */
Handle g_largeur = nullptr;

/* Nothing sent yet: the next comment's undoing is 1/1. */
void largeur_neutre()
{
    if (g_largeur && *g_largeur) {
        reinterpret_cast<SInt16 *>(*g_largeur)[0] = 1;
        reinterpret_cast<SInt16 *>(*g_largeur)[1] = 1;
    }
}

struct PortSaved {
    GrafPtr port = nullptr;
    PortSaved() { GetPort(&port); }
    ~PortSaved() { SetPort(port); }
    PortSaved(const PortSaved &) = delete;
    PortSaved &operator=(const PortSaved &) = delete;
};

bool record_fits(THPrint h)
{
    return h && *h && GetHandleSize(reinterpret_cast<Handle>(h)) >= static_cast<Size>(sizeof(TPrint));
}

} // namespace

void PriInit()
{
    if (!g_largeur)
        g_largeur = NewHandle(2 * sizeof(SInt16));
    if (!g_largeur) {
        TxPutErrorMessage("PriInit:NewHandle:g_largeur==NULL");
        return;
    }
    largeur_neutre();
}

void PriEnd()
{
    if (g_largeur)
        DisposeHandle(g_largeur);
    g_largeur = nullptr;
}

OSErr PriCreer(Handle *sortie)
{
    if (!sortie) {
        TxPutErrorMessage("Pri PriCreer:hPrint==NULL");
        return paramErr;
    }
    *sortie = nullptr;
    PortSaved saved;
    PrOpen();
    OSErr err = PrError();
    if (err == kNoPrinter) {
        alerte("Lorvo cannot create a file because it couldn't find your printer. Be sure to have a printer "
               "selected.");
        PrClose();
        return kNoPrinter;
    }
    if (err != noErr) {
        AfficheNb("# PriCreer:PrOpen:PrError() = ", err);
        PrClose();
        return err;
    }
    Handle h = NewHandle(sizeof(TPrint));
    if (!h) {
        TxPutErrorMessage("PriCreer:NewHandle:hPrint==NULL");
        PrClose();
        return paramErr;
    }
    PrintDefault(reinterpret_cast<THPrint>(h));
    PrClose();
    err = PrError();
    if (err != noErr) {
        TxPutErrorMessage("PriCreer:PrClose:PrError()!=noErr");
        DisposeHandle(h);
        return err;
    }
    *sortie = h;
    return noErr;
}

namespace {

/* PrOpen for the dialogs: false after the alert when there is no printer. */
bool open_for_dialog()
{
    PrOpen();
    const OSErr err = PrError();
    if (err == noErr)
        return true;
    if (err == kNoPrinter)
        alerte("Couldn't find your printer. Be sure to have a printer selected.");
    PrClose();
    return false;
}

} // namespace

Boolean PriFormatImpression(THPrint hPrint)
{
    if (!record_fits(hPrint)) {
        TxPutErrorMessage("Pri PriFormatImpression:hPrint==NULL");
        return false;
    }
    PortSaved saved;
    if (!open_for_dialog())
        return false;
    const Boolean ok = PrStlDialog(hPrint);
    if (!ok)
        PrSetError(kAbort);
    const OSErr err = PrError();
    PrClose();
    return ok && err == noErr;
}

Boolean PriValidate(THPrint hPrint)
{
    if (!record_fits(hPrint)) {
        TxPutErrorMessage("Pri PriValidate:hPrint==NULL");
        return false;
    }
    PortSaved saved;
    if (!open_for_dialog())
        return false;
    const Boolean changed = PrValidate(hPrint);
    const OSErr err = PrError();
    PrClose();
    return changed && err == noErr;
}

Boolean PriImprimer(THPrint hPrint, ConstStr255Param titre, SInt16 lastPage)
{
    if (!record_fits(hPrint))
        return false;
    PortSaved saved;
    PrOpen();
    if (PrError() != noErr) {
        PrClose();
        return false;
    }
    /* A window of one pixel under the job's title: the job is named after
     * the front window. It is the front window for the Window Manager
     * alone: shown, the window manager gave it a frame of its least width
     * over the menu bar, a stray window for as long as the job ran. */
    const Rect r{1, 1, 2, 2};
    WindowPtr fenetre = NewWindow(nullptr, &r, titre, false, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
    SetWindowVisible(fenetre, true);
    const SInt16 fichier = CurResFile();
    if (!PrJobDialog(hPrint)) {
        PrSetError(kAbort);
    } else {
        const SInt16 premiere = (*hPrint)->prJob.iFstPage;
        SInt16 derniere = (*hPrint)->prJob.iLstPage;
        (*hPrint)->prJob.iFstPage = 1;
        (*hPrint)->prJob.iLstPage = 9999;
        if (lastPage < derniere)
            derniere = lastPage;
        /* The spooler makes the copies (the record's copy count). */
        UseResFile(fichier);
        TPPrPort port = PrOpenDoc(hPrint, nullptr, nullptr);
        if (PrError() == noErr) {
            for (SInt16 page = premiere; page <= derniere && PrError() == noErr; ++page) {
                PrOpenPage(port, nullptr);
                /* The printer starts every page at its full line width:
                 * a fraction left from the page before (or from the job
                 * before) would be undone on a width that no longer has
                 * it, and the page's lines would be drawn four times as
                 * thick as the first page's. */
                largeur_neutre();
                if (PrError() == noErr)
                    WiDrawStuff(page);
                PrClosePage(port);
            }
        }
        if (port)
            PrCloseDoc(port);
        /* A record saved in spool mode (bJDocLoop 1) prints as a draft:
         * the document above is the whole job, and no picture file is
         * asked for. */
    }
    const OSErr err = PrError();
    PrClose();
    if (fenetre)
        DisposeWindow(fenetre);
    return err == noErr;
}

void PriGetTaillePapier(Point *taille, THPrint hPrint)
{
    if (!taille)
        return;
    *taille = Point{0, 0};
    if (!record_fits(hPrint))
        return;
    taille->v = (*hPrint)->prInfo.rPage.bottom;
    taille->h = (*hPrint)->prInfo.rPage.right;
}

void PriCommentLineWidth()
{
    if (!g_largeur || !*g_largeur) {
        TxPutErrorMessage("Pri PriCommentLineWidth:g_largeur==NULL");
        return;
    }
    auto *d = reinterpret_cast<SInt16 *>(*g_largeur);
    const SInt16 n = d[0];
    d[0] = d[1];
    d[1] = n;
    PicComment(kSetLineWidth, 4, g_largeur);
    d = reinterpret_cast<SInt16 *>(*g_largeur);
    d[0] = 1;
    d[1] = 4;
    PicComment(kSetLineWidth, 4, g_largeur);
}
