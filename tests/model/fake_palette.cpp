/* The tool palette as the suites without a display stand it in: a record
 * of its tools and its current one, and the calls noted for the formalism
 * suites to read. The suites over the shell link the real palette. */
#include "tests/model/fake_formalism.h"

#include "editor/model/typeobjet.h"
#include "editor/shell/palette.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

/* A palette: its tools in order and its current one. */
struct Palette {
    Formalism *formalism;
    std::vector<std::pair<TypeObjet *, UInt16>> outils;
    TypeObjet *courant = nullptr;
};

using lorvo_test::g_fakes;

void MPInit()
{
    g_fakes.mpInits++;
}

Palette *MPNewPalette(Formalism *formalism)
{
    if (g_fakes.paletteEchoue)
        return nullptr;
    Palette *p = new Palette;
    p->formalism = formalism;
    return p;
}

void MPDeletePalette(Palette *palette)
{
    g_fakes.appelsPalette.push_back("MPDeletePalette");
    delete palette;
}

void MPAttachToGroup(Palette *palette, TypeObjet *type, UInt16 groupe)
{
    g_fakes.appelsPalette.push_back("MPAttachToGroup " + std::to_string(groupe));
    palette->outils.emplace_back(type, groupe);
    if (type && type->classe == kCfSelecteur)
        palette->courant = type;
}

void MPDetach(Palette *palette, TypeObjet *type)
{
    g_fakes.appelsPalette.push_back("MPDetach");
    for (auto it = palette->outils.begin(); it != palette->outils.end(); ++it)
        if (it->first == type) {
            palette->outils.erase(it);
            break;
        }
}

TypeObjet *MPGetTypeCourant(Palette *palette)
{
    return palette->courant;
}

void MPEnter(Palette *)
{
    g_fakes.appelsPalette.push_back("MPEnter");
}

void MPActive(Palette *)
{
    g_fakes.appelsPalette.push_back("MPActive");
}

void MPDesactive(Palette *)
{
    g_fakes.appelsPalette.push_back("MPDesactive");
}

SInt16 MPIsVisible(Palette *)
{
    g_fakes.appelsPalette.push_back("MPIsVisible");
    return 1;
}

void MPShowHide(Palette *, UInt8 montrer)
{
    g_fakes.appelsPalette.push_back("MPShowHide " + std::to_string(montrer));
}

void MPUpdateFormalism(Palette *)
{
    g_fakes.appelsPalette.push_back("MPUpdateFormalism");
}

void MPPutMessage(Palette *, const char *texte)
{
    g_fakes.appelsPalette.push_back(std::string("MPPutMessage ") + texte);
}

SInt16 MPCcWP(Palette *, UInt8 montre, SInt16 h, SInt16 v)
{
    g_fakes.appelsPalette.push_back("MPCcWP " + std::to_string(montre) + " " + std::to_string(h) + " " +
                                    std::to_string(v));
    return g_fakes.wpResultat;
}

void MPTransPosPalette(MContext *contexte, Palette *, McWriterProc ecrivain)
{
    const char ligne[] = "WP(1,50,40)";
    ecrivain(contexte, ligne, static_cast<SInt32>(std::strlen(ligne)));
}
