/* The navigation arrows on the bottom line of a result window. */
#include "editor/protocol/connexion.h"

#include "editor/shell/shell.h"

#include <mac/Quickdraw.h>

namespace {

/* The arrows' tops lie this far above the window's bottom edge. */
constexpr SInt16 kHautLigne = 11;

struct Fleche {
    SInt16 decalage; /* from the window's left edge */
    SInt16 avec;     /* where there is somewhere to go */
    SInt16 sans;
};

constexpr Fleche kPrecedent{4, 130, 131};
constexpr Fleche kDescendre{20, 138, 139};
constexpr Fleche kMonter{84, 136, 137};
constexpr Fleche kSuivant{100, 128, 129};

void dessine(const Rect &cadre, const Fleche &f, Boolean possible)
{
    SqDrawSICN(nullptr, possible ? f.avec : f.sans, static_cast<SInt16>(cadre.left + f.decalage),
               static_cast<SInt16>(cadre.bottom - kHautLigne), srcOr);
}

} // namespace

void RmDrawStatus(WindowPtr fenetre, Boolean precedent, Boolean suivant, Boolean descendre, Boolean monter)
{
    if (!fenetre)
        return;
    GrafPtr sauve = nullptr;
    GetPort(&sauve);
    SetPort(fenetre);
    const Rect cadre = fenetre->portRect;
    dessine(cadre, kPrecedent, precedent);
    dessine(cadre, kDescendre, descendre);
    dessine(cadre, kMonter, monter);
    dessine(cadre, kSuivant, suivant);
    SetPort(sauve);
}
