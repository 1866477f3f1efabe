/* Three small modal dialogs of the model's commands, run with the shell's
 * conventions: the question asked before a document is closed, the
 * rounding of a bend point, and the scale of a view. Each is bracketed by
 * SqBeginDialog and SqEndDialog and filtered by SdStandardFilter; none
 * changes anything unless its OK is chosen with a value it accepts. */
#include "editor/shell/sq_conventions.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"

#include "editor/model/esthetic.h"
#include "editor/model/hooks.h"
#include "editor/model/modelfile.h"
#include "editor/model/objetpi.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/TextUtils.h>

#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static SInt16 piDialogueArrondi(SInt16 valeur);

namespace {

constexpr SInt16 kDialogueFermeture = 1002;
constexpr SInt16 kDialogueArrondi = 1021;
constexpr SInt16 kDialogueEchelle = 259;
constexpr SInt16 kSansMenus = 3;
constexpr SInt16 kNomsFichiers = 3;
constexpr SInt16 kQuestionFermeture = 3;
constexpr SInt16 kArrondiMax = 99;
constexpr SInt32 kEchelleMin = 4;
constexpr SInt32 kEchelleMax = 3200;

/* A decimal number typed by the user: an optional minus sign and at most
 * nine digits, nothing else. */
bool nombre(ConstStr255Param texte, SInt32 *valeur)
{
    std::size_t i = 1;
    const bool negatif = texte[0] > 0 && texte[1] == '-';
    if (negatif)
        ++i;
    if (i > texte[0] || texte[0] - i + 1 > 9)
        return false;
    SInt32 v = 0;
    for (; i <= texte[0]; ++i) {
        if (texte[i] < '0' || texte[i] > '9')
            return false;
        v = v * 10 + (texte[i] - '0');
    }
    *valeur = negatif ? -v : v;
    return true;
}

void decimal(Str255 sortie, SInt32 valeur)
{
    NumToString(valeur, sortie);
}

/* Runs the front dialog until an item for which encore answers false is
 * chosen. */
template <typename F>
SInt16 boucle(F encore)
{
    SInt16 item = 0;
    do {
        ModalDialog(&SdStandardFilter, &item);
    } while (encore(item));
    return item;
}

} // namespace

/* Save answers 2, Cancel 1 and Don't Save 3, as the document's close
 * expects. A dialog that cannot be made answers Cancel: nothing is lost. */
SInt16 FlDialogClose(File *file)
{
    PortSauve garde;
    SqBeginDialog(kSansMenus);
    DialogPtr d = GetNewDialog(kDialogueFermeture, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        SqEndDialog();
        return 1;
    }
    Str255 modele;
    GetIndString(modele, kNomsFichiers, kQuestionFermeture);
    Str255 nom{};
    if (file)
        FlGetNom(nom, file);
    Str255 question;
    SqRemplaceNom(question, modele, nom);
    SqSetDIText(d, 4, question);
    SetPort(d);
    SqEntoureItem(d, 1);
    const SInt16 item = boucle([](SInt16 i) { return i < 1 || i > 3; });
    DisposeDialog(d);
    SqEndDialog();
    return item == 2 ? 1 : item == 1 ? 2 : 3;
}

/* OK stays disabled while the typed value is above 99 or not a number; a
 * Return then beeps and is not taken. */
static SInt16 piDialogueArrondi(SInt16 valeur)
{
    PortSauve garde;
    InitCursor();
    SqBeginDialog(kSansMenus);
    DialogPtr d = GetNewDialog(kDialogueArrondi, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        SqEndDialog();
        return -1;
    }
    SetPort(d);
    SqEntoureItem(d, 1);
    Str255 texte;
    decimal(texte, valeur);
    SqSetDIText(d, 6, texte);
    SelectDialogItemText(d, 6, 0, 32767);
    SInt32 lu = valeur;
    bool valide = true;
    const SInt16 item = boucle([&](SInt16 i) {
        if (i == 6) {
            SqGetDIText(d, 6, texte);
            valide = nombre(texte, &lu) && lu <= kArrondiMax;
            if (valide)
                SqDEnableItem(d, 1);
            else
                SqDDisableItem(d, 1);
            return true;
        }
        if (i == 1)
            return !valide;
        return i != 2;
    });
    DisposeDialog(d);
    SqEndDialog();
    if (item != 1 || lu == valeur)
        return -1;
    return static_cast<SInt16>(lu);
}

SInt16 StGetEchelle(UInt16 *echelle)
{
    if (!echelle)
        return 0;
    PortSauve garde;
    SqBeginDialog(kSansMenus);
    DialogPtr d = GetNewDialog(kDialogueEchelle, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        SqEndDialog();
        return 0;
    }
    SetPort(d);
    SqEntoureItem(d, 1);
    Str255 texte;
    decimal(texte, *echelle);
    SqSetDIText(d, 4, texte);
    SelectDialogItemText(d, 4, 0, 32767);
    const SInt16 item = boucle([](SInt16 i) { return i != 1 && i != 2; });
    SqGetDIText(d, 4, texte);
    DisposeDialog(d);
    SqEndDialog();
    SInt32 lu = 0;
    if (item != 1 || !nombre(texte, &lu) || lu < kEchelleMin || lu > kEchelleMax)
        return 0;
    *echelle = static_cast<UInt16>(lu);
    return 1;
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.PIDialogueArrondi = piDialogueArrondi;
});

} // namespace
