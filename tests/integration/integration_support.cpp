#include "tests/integration/integration_support.h"

#include "tests/integration/fake_unbuilt.h"
#include "tests/core/resource_fork_reader.h"
#include "tests/files/appledouble_reader.h"
#include "tests/files/volume_teardown.h"
#include "tests/traps/trap_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/aligne.h"
#include "editor/model/contrainte.h"
#include "editor/model/duplique.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/geometrie.h"
#include "editor/model/hierarchie.h"
#include "editor/model/projet.h"
#include "editor/model/suppression.h"
#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/liste.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "toolbox/core/config.h"
#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace lorvo_test {

namespace {

std::string pstr(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

void to_pstr(Str255 out, const std::string &s)
{
    out[0] = static_cast<UInt8>(std::min<std::size_t>(s.size(), 255));
    std::copy_n(s.data(), out[0], out + 1);
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l + "\r";
    return s;
}

std::string point_text(Point p)
{
    return std::to_string(p.h) + "," + std::to_string(p.v);
}

std::string rect_text(const Rect &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

template <typename F>
std::intptr_t each(void *d, std::intptr_t f, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                   std::intptr_t, std::intptr_t, std::intptr_t)
{
    (*reinterpret_cast<F *>(f))(static_cast<Objet>(d));
    return 0;
}

template <typename F>
void each_text(Objet o, F f)
{
    ObParcoursText(each<F>, o, reinterpret_cast<std::intptr_t>(&f));
}

std::string end_text(Objet o)
{
    if (!o)
        return "-";
    if (ObTexte(o)) {
        Str255 nom;
        AtGetNomAttribut(nom, ObTEGetAttribT(o));
        return std::to_string(ObGetIdent(ObTEGetObjet(o))) + "." + pstr(nom);
    }
    return std::to_string(ObGetIdent(o));
}

void describe_into(Feuille *feuille, const std::string &page, std::vector<std::string> &out)
{
    std::vector<Objet> objets;
    auto collect = [&objets](Objet o) { objets.push_back(o); };
    FeScanObjects(feuille, kFeMasqueBoites | kFeMasqueNoeuds | kFeMasquePorts | kFeMasqueArcs, each<decltype(collect)>,
                  reinterpret_cast<std::intptr_t>(&collect));
    std::sort(objets.begin(), objets.end(), [](Objet a, Objet b) { return ObGetIdent(a) < ObGetIdent(b); });
    for (Objet o : objets) {
        Str255 type;
        ObGetNomType(type, o);
        std::string d = page + "#" + std::to_string(ObGetIdent(o)) + " class " + std::to_string(ObGetClasse(o)) +
                        " " + pstr(type);
        Point p;
        ObGetPos(&p, o);
        Rect r;
        ObGetRect(&r, o);
        d += " at " + point_text(p) + " rect " + rect_text(r);
        std::vector<std::string> textes;
        each_text(o, [&textes](Objet t) {
            Str255 nom;
            AtGetNomAttribut(nom, ObTEGetAttribT(t));
            Point tp;
            ObGetPos(&tp, t);
            SInt16 genre = 0, d1 = 0, d2 = 0;
            UInt32 ref = 0;
            ObTEGetRelativePos(&genre, &ref, &d1, &d2, t);
            std::string lib = ObTEGetLib(t) ? ObTEGetLib(t) : "";
            std::replace(lib.begin(), lib.end(), '\r', '|');
            textes.push_back(pstr(nom) + "=\"" + lib + "\"@" + point_text(tp) + "/" + std::to_string(genre) + "," +
                             std::to_string(ref) + "," + std::to_string(d1) + "," + std::to_string(d2));
        });
        std::sort(textes.begin(), textes.end());
        for (const std::string &t : textes)
            d += " text " + t;
        if (ObIsArc(o)) {
            d += " from " + end_text(ArGetObjDepart(o)) + ":" + std::to_string(ArGetLigneDep(o)) + " to " +
                 end_text(ArGetObjArrivee(o)) + ":" + std::to_string(ArGetLigneArr(o));
            auto pi = [&d](Objet b) {
                Point bp;
                ObGetPos(&bp, b);
                d += " bend " + point_text(bp) + "~" + std::to_string(ObPIGetArrondi(b));
            };
            ArParcoursPI(o, each<decltype(pi)>, reinterpret_cast<std::intptr_t>(&pi));
        }
        Liste *ports = ObPort(o) || ObOpenable(o) ? ObGetListPort(o) : nullptr;
        if (ports) {
            std::vector<UInt32> ids;
            for (ListeCellule *c = ports->tete.next; c != &ports->tete; c = c->next)
                if (!c->supprime)
                    ids.push_back(ObGetIdent(static_cast<Objet>(c->donnee)));
            std::sort(ids.begin(), ids.end());
            d += " ports";
            for (UInt32 i : ids)
                d += " " + std::to_string(i);
        }
        if (ObPort(o) && ObGetBoite(o))
            d += " on " + std::to_string(ObGetIdent(ObGetBoite(o)));
        out.push_back(d);
        if (ObOpenable(o) && ObGetFeuille(o))
            describe_into(ObGetFeuille(o), page + std::to_string(ObGetIdent(o)) + "/", out);
    }
}

/* The console's window has no title bar here. */
void no_title(WindowPtr, ConstStr255Param) {}

} // namespace

std::vector<std::string> full_formalism()
{
    std::vector<std::string> lines;
    const std::string text = read_file(std::string(LORVO_SOURCE_DIR) + "/tests/protocol/fixtures/formalism_full.veko");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool WholeVolume::start(const std::vector<std::string> &formalism)
{
    dir_ = std::make_unique<TempDir>();
    vol_ = dir_->file("vol");
    ::mkdir(vol_.c_str(), 0777);
    ::mkdir((vol_ + "/prefs").c_str(), 0777);
    ::mkdir(dir_->file("sys").c_str(), 0777);
    std::vector<std::string> petri = formalism;
    petri.push_back("WI(-1,100,40,10,300,500,0,0,16,16)");
    write_file(vol_ + "/prefs/petri", joined(petri));
    if (!mount())
        return false;
    /* The formalism file, typed as one, in the preferences folder. */
    FSSpec f{};
    Str255 nom;
    to_pstr(nom, "petri");
    FSMakeFSSpec(vrefnum_, g_unbuilt.prefDirID, nom, &f);
    FInfo info{};
    FSpGetFInfo(&f, &info);
    info.fdType = kFlTypeFormalisme;
    info.fdCreator = kFlCreateur;
    if (FSpSetFInfo(&f, &info) != noErr) {
        ADD_FAILURE() << "formalism file type";
        return false;
    }
    start_model();
    return true;
}

bool WholeVolume::mount()
{
    NSetTrapAddress(as_proc(&no_title), 0xA91A & 0x3FF, kToolboxTrapType);
    const std::string volumes = dir_->file("sys") + ":" + vol_;
    lg_base_set_values(kLgCatVolumes, kLgVolPath, volumes.c_str(), 0);
    if (InitFS() != noErr) {
        ADD_FAILURE() << "InitFS";
        return false;
    }
    SInt16 vrefs[3] = {};
    for (SInt16 index = 1; index <= 2; ++index) {
        HParamBlockRec pb{};
        pb.volumeParam.ioVolIndex = index;
        vrefs[index] = PBHGetVInfoSync(&pb) == noErr ? pb.volumeParam.ioVRefNum : 0;
    }
    vrefnum_ = vrefs[2];
    FSSpec sys{};
    FSMakeFSSpec(vrefs[1], 0, reinterpret_cast<ConstStr255Param>("\x06System"), &sys);
    FSpCreateResFile(&sys, 0x4D414353, 0x7A737973, 0);
    const SInt16 ref = FSpOpenResFile(&sys, fsRdPerm);
    if (ref <= 0 || lg_resource_init_chain(ref) != ref) {
        ADD_FAILURE() << "System file " << ResError();
        return false;
    }
    /* As the program's start leaves it: a resource asked for is read. The
     * chain is made here without that start, and a model opened first
     * would otherwise get its stored resources empty. */
    SetResLoad(true);
    CInfoPBRec pb{};
    Str255 prefs;
    to_pstr(prefs, "prefs");
    pb.dirInfo.ioNamePtr = prefs;
    pb.dirInfo.ioVRefNum = vrefnum_;
    pb.dirInfo.ioDrDirID = 2;
    if (PBGetCatInfoSync(&pb) != noErr) {
        ADD_FAILURE() << "prefs folder";
        return false;
    }
    g_unbuilt.prefVRefNum = vrefnum_;
    g_unbuilt.prefDirID = pb.dirInfo.ioDrDirID;
    return true;
}

void WholeVolume::unmount()
{
    close_all_documents();
    lg_resource_close_all();
    unmount_all_volumes();
}

void start_model()
{
    ObInit();
    ArInit();
    FeInit();
    FnInit();
    FiInit();
    SuInit();
    AlInit();
    CtInit();
    DuInit();
    OpInit();
    StInit();
    PjInit();
    PrInit();
    CmInit();
    FlInit();
}

void WholeVolume::stop()
{
    unmount();
    dir_.reset();
}

FSSpec WholeVolume::spec(const std::string &name) const
{
    FSSpec s{};
    Str255 nom;
    to_pstr(nom, name);
    FSMakeFSSpec(vrefnum_, 0, nom, &s);
    return s;
}

namespace {
/* The file opened into a fresh context, its document in the open list. */
Fichier *open_into(MContext *contexte, FSSpec *spec)
{
    McInitMContext(contexte);
    if (FlOpenFile(contexte, 0, spec) != noErr)
        return nullptr;
    Fichier *fichier = McGetFichier(contexte);
    if (fichier)
        FiAddInOpenFileList(fichier);
    return fichier;
}
} // namespace

Fichier *WholeVolume::new_model(MContext *contexte)
{
    FSSpec s{};
    Str255 nom;
    to_pstr(nom, "petri");
    FSMakeFSSpec(g_unbuilt.prefVRefNum, g_unbuilt.prefDirID, nom, &s);
    return open_into(contexte, &s);
}

Fichier *WholeVolume::open_model(MContext *contexte, const std::string &name)
{
    FSSpec s = spec(name);
    return open_into(contexte, &s);
}

bool WholeVolume::save_as(Fichier *fichier, const std::string &name)
{
    g_unbuilt.placeChoisie = true;
    g_unbuilt.place = spec(name);
    const bool ok = FlEnregistrerSous(FiGetFile(fichier), fichier) == 1;
    g_unbuilt.placeChoisie = false;
    return ok;
}

std::vector<OSErr> send_lines(MContext *contexte, const std::vector<std::string> &lignes)
{
    std::vector<OSErr> r;
    for (const std::string &l : lignes) {
        g_CommandFrom = kFromPlatform;
        std::vector<char> copie(l.begin(), l.end());
        r.push_back(DaReceptionMessage(contexte, copie.data(), static_cast<SInt32>(copie.size())));
    }
    g_CommandFrom = kFromUser;
    return r;
}

void WholeVolumeTest::SetUp()
{
    FormalismFixture::SetUp();
    reset_unbuilt();
    ASSERT_TRUE(volume_.start(full_formalism()));
    take_console();
}

void WholeVolumeTest::TearDown()
{
    volume_.stop();
    reset_unbuilt();
    FormalismFixture::TearDown();
}

Stored stored(const WholeVolume &v, const std::string &name)
{
    Stored s;
    s.data = read_file(v.path(name));
    const std::string side = read_file(v.path("%" + name));
    const AdHeader h = parse_ad(side);
    EXPECT_TRUE(h.ok) << name;
    if (const AdEntry *e = h.find(2)) {
        const std::vector<UInt8> fork(side.begin() + e->offset, side.begin() + e->offset + e->length);
        for (const Read &r : independent_read(fork))
            s.resources[{r.type, r.id}] = r.data;
    }
    return s;
}

std::vector<std::string> describe(Feuille *feuille)
{
    std::vector<std::string> out;
    if (feuille)
        describe_into(feuille, "", out);
    return out;
}

void open_boxes(Feuille *feuille)
{
    std::vector<Objet> boites;
    auto collect = [&boites](Objet o) { boites.push_back(o); };
    FeScanObjects(feuille, kFeMasqueBoites, each<decltype(collect)>, reinterpret_cast<std::intptr_t>(&collect));
    for (Objet b : boites) {
        HiOpenObject(b, 1);
        if (ObGetFeuille(b))
            open_boxes(ObGetFeuille(b));
    }
}

void close_all_documents()
{
    FiCloseAll();
    forget_windows();
    /* Lines queued for the platform go with the documents: there is no
     * connection to take them. */
    CmVideFile();
}

} // namespace lorvo_test
