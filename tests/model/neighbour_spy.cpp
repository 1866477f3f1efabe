#include "tests/model/neighbour_spy.h"

#include "editor/model/fenetre.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

namespace lorvo_test {

NeighbourSpy &neighbours()
{
    static NeighbourSpy spy;
    return spy;
}

std::vector<std::string> take_neighbour_calls()
{
    std::vector<std::string> r;
    r.swap(neighbours().calls);
    return r;
}

namespace {

std::string name_of(Objet objet)
{
    auto it = neighbours().names.find(objet);
    if (it != neighbours().names.end())
        return it->second;
    return std::to_string(ObGetIdent(objet));
}

void note(const std::string &call)
{
    if (neighbours().listening)
        neighbours().calls.push_back(call);
}

} // namespace
} // namespace lorvo_test

using lorvo_test::name_of;
using lorvo_test::note;

extern "C" {
void __real__Z5FnMAJP7FenetrePPcs(Fenetre *vue, Objet objet, SInt16 mode);
void __real__Z10Rt1RoutagePPc(Objet arc);
void __real__Z10Rt2RoutagePPc(Objet objet);
void __real__Z15RtEnleveRoutagePPc(Objet objet);
void __real__Z14FnObInverseSelP7FenetrePPc(Fenetre *vue, Objet objet);

void __wrap__Z5FnMAJP7FenetrePPcs(Fenetre *vue, Objet objet, SInt16 mode)
{
    note("FnMAJ " + name_of(objet) + " " + std::to_string(mode));
    __real__Z5FnMAJP7FenetrePPcs(vue, objet, mode);
}

void __wrap__Z10Rt1RoutagePPc(Objet arc)
{
    note("Rt1Routage " + name_of(arc));
    __real__Z10Rt1RoutagePPc(arc);
}

void __wrap__Z10Rt2RoutagePPc(Objet objet)
{
    note("Rt2Routage " + name_of(objet));
    __real__Z10Rt2RoutagePPc(objet);
}

void __wrap__Z15RtEnleveRoutagePPc(Objet objet)
{
    note("RtEnleveRoutage " + name_of(objet));
    __real__Z15RtEnleveRoutagePPc(objet);
}

void __wrap__Z14FnObInverseSelP7FenetrePPc(Fenetre *vue, Objet objet)
{
    note("FnObInverseSel " + name_of(objet));
    __real__Z14FnObInverseSelP7FenetrePPc(vue, objet);
}

void __real__Z16FnViderSelectionP7Fenetre(Fenetre *vue);
void __real__Z12FnModifEstheP7Fenetre(Fenetre *vue);
void __real__Z13FnModifSyntaxP7Fenetre(Fenetre *vue);
void __real__Z15DuDupliqueObjetPPcP8MContextP7FenetreP7FeuilleP5PointS8_(Objet objet, MContext *contexte,
                                                                        Fenetre *vue, Feuille *feuille,
                                                                        Point *decalage, Point *tolerances);
void __real__Z7DiPasseP8MContextPPcs(MContext *contexte, Objet objet, SInt16 mode);
Handle __real__Z12TtCreateTextP7FenetrePPc5PointP9TypeObjetP9AttributTPKc(Fenetre *vue, Handle proprietaire,
                                                                          Point position, TypeObjet *type,
                                                                          AttributT *attribut, const char *texte);

void __wrap__Z16FnViderSelectionP7Fenetre(Fenetre *vue)
{
    note("FnViderSelection");
    __real__Z16FnViderSelectionP7Fenetre(vue);
}

void __wrap__Z12FnModifEstheP7Fenetre(Fenetre *vue)
{
    note("FnModifEsthe");
    __real__Z12FnModifEstheP7Fenetre(vue);
}

void __wrap__Z13FnModifSyntaxP7Fenetre(Fenetre *vue)
{
    note("FnModifSyntax");
    __real__Z13FnModifSyntaxP7Fenetre(vue);
}

void __wrap__Z15DuDupliqueObjetPPcP8MContextP7FenetreP7FeuilleP5PointS8_(Objet objet, MContext *contexte,
                                                                        Fenetre *vue, Feuille *feuille,
                                                                        Point *decalage, Point *tolerances)
{
    note("DuDupliqueObjet " + name_of(objet) + " " + std::to_string(decalage->v) + "," +
         std::to_string(decalage->h) + " " + std::to_string(tolerances->v) + "," + std::to_string(tolerances->h));
    __real__Z15DuDupliqueObjetPPcP8MContextP7FenetreP7FeuilleP5PointS8_(objet, contexte, vue, feuille, decalage,
                                                                        tolerances);
}

void __wrap__Z7DiPasseP8MContextPPcs(MContext *contexte, Objet objet, SInt16 mode)
{
    note("DiPasse " + name_of(objet) + " " + std::to_string(mode));
    __real__Z7DiPasseP8MContextPPcs(contexte, objet, mode);
}

Handle __wrap__Z12TtCreateTextP7FenetrePPc5PointP9TypeObjetP9AttributTPKc(Fenetre *vue, Handle proprietaire,
                                                                          Point position, TypeObjet *type,
                                                                          AttributT *attribut, const char *texte)
{
    note("TtCreateText " + std::string(texte ? texte : ""));
    return __real__Z12TtCreateTextP7FenetrePPc5PointP9TypeObjetP9AttributTPKc(vue, proprietaire, position, type,
                                                                              attribut, texte);
}
}
