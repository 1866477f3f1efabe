/* The message context: a plain record and its accessors. */
#include "editor/protocol/mcontext.h"

#include "editor/model/console.h"
#include "editor/model/feuille.h"
#include "editor/model/fenetre.h"
#include "editor/model/pstring.h"

#include <cstring>

namespace {

/* False, and the message, for a null context. */
bool present(const void *contexte, const char *message)
{
    if (contexte)
        return true;
    TxPutErrorMessage(message);
    return false;
}

// The caller has already tested the pointer. Zero bytes leave null pointers, console display off
// and an empty name, since a Pascal string's length byte of 0 means no characters.
void zero(MContext *contexte)
{
    std::memset(contexte, 0, sizeof *contexte);
}

} // namespace

void McInitMContext(MContext *contexte)
{
    if (present(contexte, "Mc InitMContext:pMContext==NULL"))
        zero(contexte);
}

// Only the document is known afterwards: view, sheet and formalism stay null, as nothing is
// derived from it.
void McInitMContextFromFichier(MContext *contexte, Fichier *fichier)
{
    if (!present(contexte, "Mc InitMContextFromFichier:pMContext==NULL"))
        return;
    // Clearing comes before the assignment; the other way round it would wipe the document just
    // set.
    zero(contexte);
    contexte->fichier = fichier;
}

void McInitMContextFull(MContext *contexte, Fenetre *fenetre)
{
    if (!present(contexte, "Mc InitMContextFull:pMContext==NULL"))
        return;
    zero(contexte);
    contexte->fenetre = fenetre;
    // A null view is accepted without a message and leaves the context all zero.
    if (!fenetre)
        return;
    Feuille *feuille = FnGetFeuille(fenetre);
    contexte->feuille = feuille;
    // A view without a sheet keeps the view alone; document and formalism stay null because both
    // are asked of the sheet.
    if (feuille) {
        contexte->fichier = FeGetFichier(feuille);
        contexte->formalism = FeGetFormalism(feuille);
    }
}

void McCopyContext(MContext *destination, const MContext *source)
{
    // The source is tested first, so when both are null only the source's message appears.
    if (!present(source, "Mc CopyContext:pMContext==NULL"))
        return;
    if (!present(destination, "Mc CopyContext:pDestMContext==NULL"))
        return;
    // memcpy must not be given overlapping records, so a copy onto itself is skipped. The pointers
    // are copied, not what they point to: both contexts then share the same reference, document
    // and sheet.
    if (destination != source)
        std::memcpy(destination, source, sizeof *destination);
}

void McSetFile(MContext *contexte, File *file)
{
    if (present(contexte, "McSetFile:pMContext==NULL"))
        contexte->file = file;
}

File *McGetFile(MContext *contexte)
{
    return present(contexte, "McGetFile:pMContext==NULL") ? contexte->file : nullptr;
}

void McSetFichier(MContext *contexte, Fichier *fichier)
{
    if (present(contexte, "McSetFichier:pMContext==NULL"))
        contexte->fichier = fichier;
}

Fichier *McGetFichier(MContext *contexte)
{
    return present(contexte, "McGetFichier:pMContext==NULL") ? contexte->fichier : nullptr;
}

// Replaces the sheet alone; the document, view and formalism keep their earlier values, even if
// they belong to another sheet.
void McSetFeuille(MContext *contexte, Feuille *feuille)
{
    if (present(contexte, "Mc SetFeuille:pMContext==NULL"))
        contexte->feuille = feuille;
}

Feuille *McGetFeuille(MContext *contexte)
{
    return present(contexte, "Mc GetFeuille:pMContext==NULL") ? contexte->feuille : nullptr;
}

void McSetFenetre(MContext *contexte, Fenetre *fenetre)
{
    if (present(contexte, "McSetFenetre:pMContext==NULL"))
        contexte->fenetre = fenetre;
}

Fenetre *McGetFenetre(MContext *contexte)
{
    return present(contexte, "McGetFenetre:pMContext==NULL") ? contexte->fenetre : nullptr;
}

void McSetFormalism(MContext *contexte, Formalism *formalism)
{
    if (present(contexte, "Mc SetFormalism:pMContext==NULL"))
        contexte->formalism = formalism;
}

Formalism *McGetFormalism(MContext *contexte)
{
    return present(contexte, "Mc GetFormalism:pMContext==NULL") ? contexte->formalism : nullptr;
}

void McSetDisplayConsole(MContext *contexte, UInt8 montrer)
{
    if (present(contexte, "McSetDisplayConsole:pMContext==NULL"))
        contexte->displayConsole = montrer;
}

UInt8 McGetDisplayConsole(MContext *contexte)
{
    return present(contexte, "McGetDisplayConsole:pMContext==NULL") ? contexte->displayConsole : 0;
}

void McSetRefCon(MContext *contexte, void *refcon)
{
    if (!present(contexte, "Mc SetRefCon:pMContext==NULL"))
        return;
    // Setting null clears the reference silently, so a caller replacing one on purpose, as in a
    // copied context, sets null first. Setting the same non-null pointer twice also warns.
    if (refcon && contexte->refcon)
        TxPutWarningMessage("Mc SetRefCon:pRefCon already exist");
    contexte->refcon = refcon;
}

void *McGetRefCon(MContext *contexte)
{
    return present(contexte, "Mc GetRefCon:pMContext==NULL") ? contexte->refcon : nullptr;
}

void McSetName(MContext *contexte, ConstStr255Param name)
{
    if (!present(contexte, "Mc SetName:pMContext==NULL"))
        return;
    if (name)
        StrPCpy(contexte->name, name);
    else
        EmptyPStr(contexte->name);
}

void McGetName(MContext *contexte, StringPtr name)
{
    // On either null the caller's buffer is left as it was, not emptied; a null buffer is passed
    // over without a message.
    if (!present(contexte, "Mc GetName:pMContext==NULL") || !name)
        return;
    // The buffer needs room for a full Str255: the length byte and up to 255 characters.
    StrPCpy(name, contexte->name);
}
