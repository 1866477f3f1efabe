/* The question asked when a model is let go while the platform still works
 * on a question for it: carry the process out, or stop it. */
#include "editor/protocol/questions.h"

#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"

#include <mac/Dialogs.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 kDialoguePoursuite = 1006;
constexpr SInt16 kSansMenus = 3;
constexpr SInt16 kMots = 3;
constexpr SInt16 kTextePoursuite = 5;

enum : SInt16 { kPoursuivre = 1, kArreter = 2, kTexte = 3 };

} // namespace

/* A dialog that cannot be made stops the process: nothing is left running
 * that the user did not agree to. */
Boolean MuDemandePoursuite(ConstStr255Param nom)
{
    GrafPtr sauve = nullptr;
    GetPort(&sauve);
    SqBeginDialog(kSansMenus);
    DialogPtr d = GetNewDialog(kDialoguePoursuite, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        SqEndDialog();
        SetPort(sauve);
        return true;
    }
    SetPort(d);
    Str255 texte;
    GetIndString(texte, kMots, kTextePoursuite);
    const std::size_t ajout = nom ? std::min<std::size_t>(nom[0], 255u - texte[0]) : 0;
    if (ajout)
        std::memcpy(texte + 1 + texte[0], nom + 1, ajout);
    texte[0] = static_cast<UInt8>(texte[0] + ajout);
    SqSetDIText(d, kTexte, texte);
    SqEntoureItem(d, kPoursuivre);
    SInt16 item = 0;
    do {
        ModalDialog(&SdStandardFilter, &item);
    } while (item != kPoursuivre && item != kArreter);
    DisposeDialog(d);
    SqEndDialog();
    SetPort(sauve);
    return item != kPoursuivre;
}
