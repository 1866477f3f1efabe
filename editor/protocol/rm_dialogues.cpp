/* The login dialog of the platform connection. The password is typed into
 * a field that shows one bullet per character, while a second field, lying
 * beyond the dialog's edge, receives the real keys with the same selection:
 * the password is read from it, and never drawn. */
#include "editor/protocol/liaison.h"

#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/sq_conventions.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 kDialogueLogin = 1003;
constexpr SInt16 kSansMenus = 3;
constexpr SInt16 kMessages = 4;
constexpr SInt16 kInvite = 29;
constexpr UInt8 kNomMax = 32;
constexpr UInt8 kMotDePasseMin = 5;

enum : SInt16 { kOK = 1, kAnnuler = 2, kTexteInvite = 3, kNom = 4, kMotDePasse = 6, kMotDePasseReel = 7 };

/* The dialog's edit item counted from 1, 0 when none is active. */
SInt16 champCourant(DialogPtr d)
{
    return static_cast<SInt16>(reinterpret_cast<DialogPeek>(d)->editField + 1);
}

/* The selection of the active field, clamped to its text. */
void selection(DialogPtr d, SInt16 *debut, SInt16 *fin)
{
    TEHandle te = reinterpret_cast<DialogPeek>(d)->textH;
    *debut = 0;
    *fin = 0;
    if (!te || !*te)
        return;
    *debut = std::max<SInt16>(0, (**te).selStart);
    *fin = std::max<SInt16>(*debut, (**te).selEnd);
}

/* The real password field takes the key the visible one is about to take,
 * at the same selection; a key that would make it longer than a Pascal
 * string holds is refused (false). */
bool passeAuChampReel(DialogPtr d, unsigned char c)
{
    SInt16 debut = 0;
    SInt16 fin = 0;
    selection(d, &debut, &fin);
    Str255 reel;
    SqGetDIText(d, kMotDePasseReel, reel);
    debut = std::min<SInt16>(debut, reel[0]);
    fin = std::min<SInt16>(fin, reel[0]);
    Str255 nouveau;
    std::size_t n = 0;
    std::memcpy(nouveau + 1, reel + 1, static_cast<std::size_t>(debut));
    n = static_cast<std::size_t>(debut);
    if (c == 8) {
        if (debut == fin && debut > 0)
            --n;
    } else {
        if (n + 1 + (reel[0] - fin) > 255)
            return false;
        nouveau[1 + n++] = c;
    }
    std::memcpy(nouveau + 1 + n, reel + 1 + fin, static_cast<std::size_t>(reel[0] - fin));
    n += static_cast<std::size_t>(reel[0] - fin);
    nouveau[0] = static_cast<UInt8>(n);
    SqSetDIText(d, kMotDePasseReel, nouveau);
    return true;
}

Boolean filtreLogin(DialogPtr d, EventRecord *e, SInt16 *item)
{
    if (e->what != keyDown && e->what != autoKey)
        return SdStandardFilter(d, e, item);
    const unsigned char c = static_cast<unsigned char>(e->message & charCodeMask);
    /* Return, Enter, Escape, Command-period and the Help key keep the
     * editor's conventions. */
    if (c == 3 || c == 13 || c == 27 || c == 5 || (c == '.' && (e->modifiers & cmdKey)))
        return SdStandardFilter(d, e, item);
    if (c == 9) {
        const SInt16 autre = champCourant(d) == kNom ? kMotDePasse : kNom;
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(d, autre, &type, &h, &r);
        if (type == editText)
            SelectDialogItemText(d, autre, 0, 32767);
        *item = 0;
        return true;
    }
    if (c >= 28 && c <= 31)
        return false;
    if (champCourant(d) != kMotDePasse)
        return false;
    /* No command key reaches the password (a paste would show it), nor a
     * key that is no character (Home, End, forward delete ...), which the
     * two fields would not take alike. */
    if ((e->modifiers & cmdKey) || (c < 32 && c != 8) || c == 127) {
        *item = 0;
        return true;
    }
    if (!passeAuChampReel(d, c)) {
        SqSysBeep(2);
        *item = 0;
        return true;
    }
    if (c != 8)
        e->message = (e->message & ~static_cast<std::uintptr_t>(charCodeMask)) | g_bullet;
    return false;
}

} // namespace

Boolean UtAskOpen(Boolean motDePasseRequis)
{
    GrafPtr sauve = nullptr;
    GetPort(&sauve);
    SqBeginDialog(kSansMenus);
    DialogPtr d = GetNewDialog(kDialogueLogin, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        SqEndDialog();
        SetPort(sauve);
        return false;
    }
    SetPort(d);
    Str255 modele;
    GetIndString(modele, kMessages, kInvite);
    Str255 nomGeneration;
    const char *generation = UtNomGeneration(PfGetFrameWork());
    nomGeneration[0] = static_cast<UInt8>(std::min<std::size_t>(std::strlen(generation), 255));
    std::memcpy(nomGeneration + 1, generation, nomGeneration[0]);
    Str255 invite;
    SqRemplaceNom(invite, modele, nomGeneration);
    SqSetDIText(d, kTexteInvite, invite);
    SqSetDIText(d, kNom, g_nomUtilisateur);
    SqEntoureItem(d, kOK);
    if (motDePasseRequis) {
        SelectDialogItemText(d, kMotDePasse, 0, 32767);
    } else {
        SqDDisableItem(d, kMotDePasse);
        SqDDisableItem(d, kMotDePasseReel);
        SelectDialogItemText(d, kNom, 0, 32767);
    }

    Str255 nom;
    Str255 motDePasse{};
    bool valide = false;
    SInt16 item = 0;
    for (;;) {
        SqGetDIText(d, kNom, nom);
        if (nom[0] > kNomMax)
            nom[0] = kNomMax;
        if (motDePasseRequis)
            SqGetDIText(d, kMotDePasseReel, motDePasse);
        valide = nom[0] > 0 && (!motDePasseRequis || motDePasse[0] >= kMotDePasseMin);
        if (valide)
            SqDEnableItem(d, kOK);
        else
            SqDDisableItem(d, kOK);
        ModalDialog(&filtreLogin, &item);
        if (item == kAnnuler || (item == kOK && valide))
            break;
    }
    DisposeDialog(d);
    SqEndDialog();
    SetPort(sauve);
    if (item != kOK)
        return false;
    std::memcpy(g_nomUtilisateur, nom, static_cast<std::size_t>(nom[0]) + 1);
    if (motDePasseRequis)
        UtSetMotDePasse(motDePasse);
    return true;
}
