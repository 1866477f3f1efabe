/*
 * Runs the editor's model over a mounted scratch volume for the whole-model tests, and turns the
 * results into text and bytes that a test can compare. A fixture's setup starts the editor, or
 * only its resources, then mounts the volume and writes the formalism file there; documents are
 * then opened, fed with protocol lines, saved and described. Two pieces of file-wide state stand
 * in for the user: the path that the save dialog answers and the record that answers the close
 * question. Teardown goes the other way: documents, preferences file and volume first, the
 * editor's modules after them.
 */
#include "tests/integration/integration_support.h"
#include "tests/common/test_support.h"

#include "tests/core/resource_fork_reader.h"
#include "tests/files/appledouble_reader.h"
#include "tests/gui/app_start.h"
#include "tests/gui/mac_side.h"
#include "tests/model/editor_modules.h"
#include "tests/shell/shell_test_support.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_x_side.h"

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
#include "editor/model/formalism.h"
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
#include "editor/protocol/definition.h"
#include "editor/protocol/reception.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/tools.h"
#include "toolbox/core/config.h"
#include "toolbox/print/device.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/standard_file.h"

#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Fonts.h>
#include <mac/LowMem.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace lorvo_test {

namespace {

// The first byte is the length and no zero ends the text, so the string is built from the count
// and not by searching for an end.
std::string pstr(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// The length must fit in one byte, so a longer name is cut to its first 255 bytes. Bytes of the
// buffer past the copied text are left as they were.
void to_pstr(Str255 out, const std::string &s)
{
    out[0] = static_cast<UInt8>(std::min<std::size_t>(s.size(), 255));
    std::copy_n(s.data(), out[0], out + 1);
}

// Every line gets its CR, the last one too: {"A", "B"} gives A, CR, B, CR.
std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l + "\r";
    return s;
}

// Written h first, although the Point record holds v first: Point{20, 10} reads "10,20".
std::string point_text(Point p)
{
    return std::to_string(p.h) + "," + std::to_string(p.v);
}

// Order is left, top, right, bottom, which differs from the Rect record's own top, left, bottom,
// right.
std::string rect_text(const Rect &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Bridges the model's walking routines, which take a plain function and integer arguments, to a
// C++ callable: the first argument after the object carries the callable's address. The callable
// must therefore stay alive for the whole walk, and its type must be the F given here, as the cast
// checks nothing.
template <typename F>
std::intptr_t each(void *d, std::intptr_t f, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                   std::intptr_t, std::intptr_t, std::intptr_t)
{
    (*reinterpret_cast<F *>(f))(static_cast<Objet>(d));
    return 0;
}

// The callable is held by value here, and its address is good for as long as ObParcoursText runs.
template <typename F>
void each_text(Objet o, F f)
{
    ObParcoursText(each<F>, o, reinterpret_cast<std::intptr_t>(&f));
}

// An arc may end on a text label as well as on an object. A label is named by its owner's number
// and its attribute: the label "name" of object 12 reads "12.name", the object itself "12", and a
// missing end "-".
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

// Writes one line for each object of the page and, right after an object that has an open page of
// its own, the lines of that page. The path in front grows with the depth: object 3 of the main
// page starts with "#3", and object 7 on the page of box 3 starts with "3/#7".
void describe_into(Feuille *feuille, const std::string &page, std::vector<std::string> &out)
{
    std::vector<Objet> objets;
    auto collect = [&objets](Objet o) { objets.push_back(o); };
    FeScanObjects(feuille, kFeMasqueBoites | kFeMasqueNoeuds | kFeMasquePorts | kFeMasqueArcs, each<decltype(collect)>,
                  reinterpret_cast<std::intptr_t>(&collect));
    // Sorting by number makes the result independent of the order in which the sheet keeps its
    // objects, so two readings of one model can be compared line by line.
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
            // A label may hold several lines; its CRs become bars, so that the description of an
            // object stays on one line.
            std::replace(lib.begin(), lib.end(), '\r', '|');
            textes.push_back(pstr(nom) + "=\"" + lib + "\"@" + point_text(tp) + "/" + std::to_string(genre) + "," +
                             std::to_string(ref) + "," + std::to_string(d1) + "," + std::to_string(d2));
        });
        // Sorted as whole strings, so the order in which the labels were attached to the object
        // does not show.
        std::sort(textes.begin(), textes.end());
        for (const std::string &t : textes)
            d += " text " + t;
        if (ObIsArc(o)) {
            d += " from " + end_text(ArGetObjDepart(o)) + ":" + std::to_string(ArGetLigneDep(o)) + " to " +
                 end_text(ArGetObjArrivee(o)) + ":" + std::to_string(ArGetLigneArr(o));
            // Bends are written in the order of the walk and not sorted, unlike the texts and
            // ports: their order along the arc is part of its shape.
            auto pi = [&d](Objet b) {
                Point bp;
                ObGetPos(&bp, b);
                d += " bend " + point_text(bp) + "~" + std::to_string(ObPIGetArrondi(b));
            };
            ArParcoursPI(o, each<decltype(pi)>, reinterpret_cast<std::intptr_t>(&pi));
        }
        // Only ports and openable objects are asked for a port list; for the others no list is
        // read at all.
        Liste *ports = ObPort(o) || ObOpenable(o) ? ObGetListPort(o) : nullptr;
        if (ports) {
            std::vector<UInt32> ids;
            // The list is a ring whose head cell carries no object, so the walk ends on coming
            // back to the head. A cell marked as deleted can still be linked in and is passed
            // over.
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
        // Only a page that is already there is entered; a box not yet opened adds its own line and
        // nothing below it. After a file is read again, open_boxes must run first if the deeper
        // pages are to appear.
        if (ObOpenable(o) && ObGetFeuille(o))
            describe_into(ObGetFeuille(o), page + std::to_string(ObGetIdent(o)) + "/", out);
    }
}

/* The place the Save dialog answers (empty: the user cancels), given to
 * the Standard File package as its host's routine. */
std::string g_place;
// The pointer handed out is that of g_place itself, so it holds only until g_place is next
// changed.
const char *answer_place(const lg_darudivo_file_request *)
{
    return g_place.c_str();
}

/* The close question of a changed document, while the suite closes every
 * document: the real dialog runs and shows; the user's answer is Don't
 * Save (item 3), given at its first idle turn after the dialog's own
 * filter has seen the event. */
struct CloseQuestions {
    // True only while close_all_documents runs; at other times a modal dialog goes through
    // unanswered.
    bool closing = false;
    int asked = 0;
    // The dialog's own filter, kept here because dont_save has no other way to reach it; set only
    // for the length of one modal call.
    ModalFilterUPP filter = nullptr;
    // The real ModalDialog, found in the trap table by start_editor. Null means that the editor is
    // not up, which end_editor and close_all_documents test before they touch the display.
    void (*modal)(ModalFilterUPP, SInt16 *) = nullptr;
};
CloseQuestions g_close;

// A true answer ends the modal loop with the item set. The dialog's own filter goes first and its
// answer wins; other events are left to the dialog, so it can draw itself before the idle turn
// closes it.
Boolean dont_save(DialogPtr d, EventRecord *e, SInt16 *item)
{
    if (g_close.filter && g_close.filter(d, e, item))
        return true;
    if (e->what != nullEvent)
        return false;
    *item = 3;
    return true;
}

// Takes the place of ModalDialog in the trap table. Outside a closing run it hands the call on
// with the caller's filter; during one it counts the question and puts dont_save in front of that
// filter.
void answering_modal(ModalFilterUPP filter, SInt16 *item)
{
    if (!g_close.closing)
        return g_close.modal(filter, item);
    g_close.asked++;
    g_close.filter = filter;
    g_close.modal(&dont_save, item);
    g_close.filter = nullptr;
}

} // namespace

namespace {
// Set at the start of start_editor, even if the display then fails, and not cleared by end_editor:
// it tells what this process has once done, not whether the editor is up now.
bool g_editor_started = false;
} // namespace

bool editor_started()
{
    return g_editor_started;
}

// Brings up the display, the Toolbox, the program's resources and then the editor's modules, in
// that order, as each stage leans on the one before. A false answer leaves g_close.modal null, so
// a later end_editor does nothing.
bool start_editor()
{
    g_editor_started = true;
    g_close = CloseQuestions{};
    const bool up = start_gui_app("X11");
    EXPECT_TRUE(up) << "the display of the X11 fixture";
    if (!up)
        return false;
    start_toolbox_once();
    // The static's initialiser runs once in a process, so a second start finds these managers
    // already initialised and skips them.
    static const bool toolbox = [] {
        lg_control_init();
        (void)lg_osutil_initutil();
        /* A new document takes the default print record: the printer's
         * driver is there, as the program's start-up installs it. */
        lg_device_init();
        lg_device_init_drivers();
        return true;
    }();
    (void)toolbox;
    /* The program's own resources above the System file, as its launch
     * opens them. */
    const SInt16 programme = open_programme_resources();
    EXPECT_GT(programme, 0);
    if (programme <= 0)
        return false;
    UseResFile(programme);
    /* The port calls are QuickDraw's, the console's field the model
     * suites'. */
    use_quickdraw_port_calls();
    g_close = CloseQuestions{};
    // The mask leaves the trap's index in the Toolbox table: 0xA991 & 0x3FF is 0x191. The address
    // must be read before the next call replaces it; read afterwards it would be answering_modal's
    // own, which would then call itself without end.
    g_close.modal = reinterpret_cast<void (*)(ModalFilterUPP, SInt16 *)>(NGetTrapAddress(0xA991 & 0x3FF,
                                                                                          kToolboxTrapType));
    NSetTrapAddress(as_proc(&answering_modal), 0xA991 & 0x3FF, kToolboxTrapType);
    // With no place set, a save dialog is cancelled; save_as sets one for a single call.
    g_place.clear();
    lg_darudivo_file_dialog_callback(&answer_place);
    start_shell_events();
    /* The editor's modules, as the program starts them. */
    start_editor_modules();
    ClInit();
    WiInit();
    CmInit();
    MFInit();
    DaInit();
    EsInit();
    OiInit();
    PrInit();
    return true;
}

// Does nothing if start_editor did not get as far as its modal routine, or if the editor was
// already ended. The last line resets the record, which also drops the count of close questions.
void end_editor()
{
    if (!g_close.modal)
        return;
    lg_darudivo_file_dialog_callback(nullptr);
    WiTerminate();
    end_editor_modules();
    ClearMenuBar();
    x_pump(20);
    g_close = CloseQuestions{};
}

// Cuts the fixture at each LF and drops empty lines; a last line without an LF still counts. For
// "a", LF, LF, "b" the starts are 0, 2 and 3, the second has no length, and the result is {"a",
// "b"}.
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

// Mounting comes first, because it finds the preferences folder that the formalism file is written
// to. The window line is added at the end of the given lines, since new_model opens this same file
// as a document.
bool WholeVolume::start(const std::vector<std::string> &formalism)
{
    dir_ = std::make_unique<TempDir>();
    vol_ = dir_->file("vol");
    ::mkdir(vol_.c_str(), 0777);
    if (!mount())
        return false;
    /* The formalism file, typed as one, in the preferences folder. */
    std::vector<std::string> petri = formalism;
    petri.push_back("WI(-1,100,40,10,300,500,0,0,16,16)");
    const std::string texte = joined(petri);
    FSSpec f{};
    Str255 nom;
    to_pstr(nom, "petri");
    FSMakeFSSpec(pref_vrefnum_, pref_dirid_, nom, &f);
    /* The Preferences folder is the process's: a former test's file goes. */
    (void)FSpDelete(&f);
    SInt16 ref = 0;
    SInt32 n = static_cast<SInt32>(texte.size());
    if (FSpCreate(&f, kFlCreateur, kFlTypeFormalisme, 0) != noErr || FSpOpenDF(&f, fsRdWrPerm, &ref) != noErr ||
        FSWrite(ref, &n, texte.data()) != noErr || FSClose(ref) != noErr) {
        ADD_FAILURE() << "the formalism file";
        return false;
    }
    char dossier[1024] = {};
    FSSpec prefs{};
    const Str255 vide = {0};
    FSMakeFSSpec(pref_vrefnum_, pref_dirid_, vide, &prefs);
    // The link gives the preferences folder a path under the volume's own folder, so its files can
    // be reached from there too.
    if (lg_darudivo_fsspec_to_native(&prefs, dossier) != noErr || ::symlink(dossier, (vol_ + "/prefs").c_str()) != 0) {
        ADD_FAILURE() << "the preferences folder's place " << dossier;
        return false;
    }
    start_model();
    return true;
}

// Works on a folder that already exists and creates nothing in it, so the same folder can be
// mounted again after unmount with its files kept.
bool WholeVolume::mount()
{
    /* The folder is a volume of its own, mounted as a disk inserted
     * into the running program. */
    FSSpec racine{};
    if (lg_darudivo_native_to_fsspec(vol_.c_str(), &racine) != noErr) {
        ADD_FAILURE() << "the volume " << vol_;
        return false;
    }
    vrefnum_ = racine.vRefNum;
    /* As the program's start leaves it: a resource asked for is read. */
    SetResLoad(true);
    /* The preferences, opened as the program's start opens them. */
    PfInit();
    if (PfOpenPrefFile() != noErr) {
        ADD_FAILURE() << "the preferences file";
        return false;
    }
    PfGetPrefDir(&pref_vrefnum_, &pref_dirid_);
    return true;
}

// Documents and the preferences file are closed before the volume goes, and the folder on disk
// stays until stop drops it.
void WholeVolume::unmount()
{
    close_all_documents();
    PfClosePrefFile();
    /* A file of the volume left open would keep it. */
    EXPECT_EQ(UnmountVol(nullptr, vrefnum_), noErr);
}

void WholeVolume::stop()
{
    unmount();
    dir_.reset();
}

// The file need not exist: FSMakeFSSpec fills the record for a missing file as well, which
// put_model relies on to create one. Its result is therefore not checked.
FSSpec WholeVolume::spec(const std::string &name) const
{
    FSSpec s{};
    Str255 nom;
    to_pstr(nom, name);
    FSMakeFSSpec(vrefnum_, 0, nom, &s);
    return s;
}

namespace {
/* The file opened into a fresh context as the program opens a document
 * it is asked for: its main page named as the program's root page, the
 * document in the open list, its formalism's palette brought up to date. */
Fichier *open_into(MContext *contexte, FSSpec *spec)
{
    McInitMContext(contexte);
    Str255 racine;
    GetIndString(racine, 3, 2);
    McSetName(contexte, racine);
    if (FlOpenFile(contexte, 0, spec) != noErr)
        return nullptr;
    Fichier *fichier = McGetFichier(contexte);
    if (fichier) {
        FiAddInOpenFileList(fichier);
        MFUpdateFormalism(McGetFormalism(contexte));
    }
    x_pump(10);
    return fichier;
}
} // namespace

// A new model is the formalism file itself opened as a document, so start must have written it.
// Null when it does not open.
Fichier *WholeVolume::new_model(MContext *contexte)
{
    FSSpec s{};
    Str255 nom;
    to_pstr(nom, "petri");
    FSMakeFSSpec(pref_vrefnum_, pref_dirid_, nom, &s);
    return open_into(contexte, &s);
}

Fichier *WholeVolume::open_model(MContext *contexte, const std::string &name)
{
    FSSpec s = spec(name);
    return open_into(contexte, &s);
}

// The save dialog reads its answer from g_place, which is set for this one call and cleared again
// so that a later dialog cancels instead of writing over this file.
bool WholeVolume::save_as(Fichier *fichier, const std::string &name)
{
    g_place = path(name);
    const bool ok = FlEnregistrerSous(FiGetFile(fichier), fichier) == 1;
    g_place.clear();
    return ok;
}

namespace {
// Writes from the start of the fork and then sets its end, as writing alone does not shorten it:
// 40 bytes over a former 100 would leave 60 old ones behind. The file is closed before the result
// is looked at, so a failed write does not keep it open.
bool put_fork(const FSSpec &s, bool resource, const std::string &bytes)
{
    SInt16 ref = 0;
    const OSErr err = resource ? FSpOpenRF(&s, fsRdWrPerm, &ref) : FSpOpenDF(&s, fsRdWrPerm, &ref);
    EXPECT_EQ(err, noErr) << (resource ? "resource fork" : "data fork");
    if (err != noErr)
        return false;
    SInt32 n = static_cast<SInt32>(bytes.size());
    const bool ok = FSWrite(ref, &n, bytes.data()) == noErr && n == static_cast<SInt32>(bytes.size()) &&
                    SetEOF(ref, n) == noErr;
    EXPECT_TRUE(ok) << (resource ? "resource fork" : "data fork");
    return FSClose(ref) == noErr && ok;
}
} // namespace

// A file of that name that is already there is accepted and both its forks are replaced, so one
// name can serve for many inputs. The resources are not written if the data fork failed.
bool WholeVolume::put_model(const std::string &name, const std::string &data, const std::string &resources)
{
    FSSpec s = spec(name);
    const OSErr made = FSpCreate(&s, kFlCreateur, kFlTypeModele, -1);
    EXPECT_TRUE(made == noErr || made == dupFNErr) << name << ": " << made;
    return (made == noErr || made == dupFNErr) && put_fork(s, false, data) && put_fork(s, true, resources);
}

// An empty string stands for an empty fork, a missing file and a failed read alike, so a caller
// that must tell them apart has to check otherwise.
std::string WholeVolume::fork(const std::string &name, bool resource) const
{
    const FSSpec s = spec(name);
    SInt16 ref = 0;
    if ((resource ? FSpOpenRF(&s, fsRdPerm, &ref) : FSpOpenDF(&s, fsRdPerm, &ref)) != noErr)
        return "";
    SInt32 n = 0;
    std::string bytes;
    if (GetEOF(ref, &n) == noErr && n > 0) {
        bytes.resize(static_cast<std::size_t>(n));
        if (FSRead(ref, &n, bytes.data()) != noErr)
            n = 0;
        bytes.resize(static_cast<std::size_t>(n));
    }
    FSClose(ref);
    return bytes;
}

// Answers one result for each line, in order, and goes on after a line that is refused. The origin
// of commands is set to the platform before each line and given back to the user after the last.
std::vector<OSErr> send_lines(MContext *contexte, const std::vector<std::string> &lignes)
{
    std::vector<OSErr> r;
    for (const std::string &l : lignes) {
        g_CommandFrom = kFromPlatform;
        // The copy is writable and has exactly the line's length with no zero behind it, so the
        // length alone tells the reader where to stop.
        std::vector<char> copie(l.begin(), l.end());
        r.push_back(DaReceptionMessage(contexte, copie.data(), static_cast<SInt32>(copie.size())));
    }
    g_CommandFrom = kFromUser;
    /* The program's idle time after the lines: the arcs they queued are
     * routed. */
    if (Fichier *fichier = McGetFichier(contexte))
        if (Feuille *page = FiGetMainPage(fichier))
            RtWaitEndRouting(page);
    return r;
}

void WholeVolumeTest::SetUp()
{
    ModelTest::SetUp();
    if (HasFatalFailure())
        return;
    g_CommandFrom = kFromUser;
    // With the editor here, the display and all modules are started. Otherwise only the program's
    // resources are opened, and only in a process that has not yet tried to start the editor.
    if (editor_here()) {
        ASSERT_TRUE(start_editor());
    } else {
        if (editor_started())
            LORVO_SKIP_OR_FAIL("this process holds a connection to the display that its children would share: run "
                               "the test in a process of its own, as ctest does");
        mac_init();
        const SInt16 programme = open_programme_resources();
        ASSERT_GT(programme, 0);
        UseResFile(programme);
        (void)lg_osutil_initutil();
    }
    ASSERT_TRUE(volume_.start(full_formalism()));
    // Whatever the start wrote or alerted is thrown away, so a test sees only what it caused
    // itself.
    take_console();
    (void)take_alerts();
}

// The volume stops while the editor is still up, because closing the documents needs its modules
// and dialogs.
void WholeVolumeTest::TearDown()
{
    volume_.stop();
    end_editor();
    g_CommandFrom = kFromUser;
    ModelTest::TearDown();
}

// Reads the saved file from the host's side, without the Resource Manager, so that a mistake
// shared by writing and reading would show. The resource fork is entry 2 of the AppleDouble file
// beside the data, named with a leading "%"; without that entry the map stays empty.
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

// No page gives an empty list, which compares equal to that of a page without objects.
std::vector<std::string> describe(Feuille *feuille)
{
    std::vector<std::string> out;
    if (feuille)
        describe_into(feuille, "", out);
    return out;
}

// The boxes are gathered before the first is opened, so the sheet is not changed in the middle of
// its scan. Each page that results is treated the same way, down to boxes that have none.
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
    // The flag covers FiCloseAll alone, so only the questions asked by this closing are answered
    // and counted.
    g_close.closing = true;
    FiCloseAll();
    g_close.closing = false;
    if (g_close.modal)
        x_pump(10);
    /* Lines queued for the platform go with the documents: there is no
     * connection to take them. */
    CmVideFile();
}

// Reading the count clears it. It has to be taken before end_editor, which resets the whole
// record.
int take_close_questions()
{
    const int n = g_close.asked;
    g_close.asked = 0;
    return n;
}

} // namespace lorvo_test
