/* The documents, the model text and the shell, faked for the model files. */
#include "tests/model/fake_modelfiles.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/shell/cursor.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lorvo_test {

DocumentsFakes g_docs;

namespace {

// The cast is unchecked and null stays null, so a caller that may have no document tests first, as
// FiGetMainPage does.
FakeDoc *doc(Fichier *fichier)
{
    return reinterpret_cast<FakeDoc *>(fichier);
}

// Each line is one call of the writer, with its length and no line end or terminator added.
void ecrit(MContext *contexte, McWriterProc ecrivain, const std::vector<std::string> &lignes)
{
    for (const std::string &l : lignes)
        ecrivain(contexte, l.data(), static_cast<SInt32>(l.size()));
}

Handle texte(const std::string &s)
{
    Handle h = NewHandle(static_cast<Size>(s.size()));
    // An empty text yields a handle of length zero, not null; only a failed allocation yields
    // null.
    if (h && !s.empty())
        std::memcpy(*h, s.data(), s.size());
    return h;
}

} // namespace

void reset_documents()
{
    // Walks made alone, since open merely borrows the pointers that FiAddInOpenFileList put there.
    for (FakeDoc *d : g_docs.made) {
        if (d->feuille) {
            FeFree(d->feuille);
        }
        if (d->file)
            FlFree(&d->file);
        delete d;
    }
    // Restores each default and drops the pointers just deleted.
    g_docs = DocumentsFakes{};
}

} // namespace lorvo_test

using lorvo_test::doc;
using lorvo_test::g_docs;

Str255 g_lorvo = "\005Lorvo";
// An octal escape takes at most three digits, so this is the length byte 3 followed by "3.2".
Str255 g_versionLorvo = "\0033.2";
Str255 g_nomUtilisateur = "\005alice";

OSErr FiCreateStructFichier(Fichier **fichier, File *file, UInt16 dernierePage)
{
    auto *d = new lorvo_test::FakeDoc;
    d->file = file;
    d->dernierePage = dernierePage;
    // From here the record belongs to made, which lets reset_documents free it; it joins open only
    // through FiAddInOpenFileList.
    g_docs.made.push_back(d);
    g_docs.calls.push_back("FiCreateStructFichier " + std::to_string(dernierePage));
    *fichier = reinterpret_cast<Fichier *>(d);
    return noErr;
}

void FiFreeStructFichier(Fichier *fichier)
{
    g_docs.calls.push_back("FiFreeStructFichier");
    auto *d = doc(fichier);
    // Taken out of made before the delete, or reset_documents would free it a second time.
    g_docs.made.erase(std::remove(g_docs.made.begin(), g_docs.made.end(), d), g_docs.made.end());
    if (d->file)
        FlFree(&d->file);
    delete d;
}

void FiAddInOpenFileList(Fichier *fichier)
{
    g_docs.open.push_back(doc(fichier));
}

Boolean FiCloseAll()
{
    g_docs.calls.push_back("FiCloseAll");
    return g_docs.cancelClose;
}

std::intptr_t FiParcoursFile(FiFileProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4)
{
    // Visits documents in the order they were opened and stops at the first nonzero result, which
    // becomes the answer. The procedure must not open or close documents, as that would change the
    // vector being walked.
    for (lorvo_test::FakeDoc *d : g_docs.open)
        if (std::intptr_t r = proc(d->file, reinterpret_cast<Fichier *>(d), a1, a2, a3, a4))
            return r;
    return 0;
}

/* The fake documents hold no sheets of sub-pages: their pages are the
 * texts FiTransObjets hands to the page writers. */
std::intptr_t FiParcoursHierachicalPage(Fichier *, ListeProc, std::intptr_t, std::intptr_t, std::intptr_t,
                                        std::intptr_t)
{
    return 0;
}

/* A box line "CB(n:type,ident,page)". */
Boolean PrLigneBoite(const char *texte, SInt32 longueur, SInt32 *ident, SInt32 *page)
{
    // The text is measured by its length, so it is copied to get the terminator that atoi and
    // sscanf need.
    const std::string l(texte, static_cast<std::size_t>(longueur));
    if (l.compare(0, 3, "CB(") != 0)
        return false;
    const std::size_t deuxPoints = l.find(':');
    if (deuxPoints == std::string::npos)
        return false;
    // The type is skipped by its count, so it may itself contain commas. In "CB(3:abc,12,4)" the
    // colon is at 4 and the count is 3, so apres is 8, where ",12,4)" begins, giving ident 12 and
    // page 4.
    const std::size_t apres = deuxPoints + 1 + static_cast<std::size_t>(std::atoi(l.c_str() + 3));
    int i = 0, p = 0;
    char fin = 0;
    // Three conversions are required so that a missing parenthesis is refused; the outputs are
    // written only after this test passes.
    if (apres > l.size() || std::sscanf(l.c_str() + apres, ",%d,%d%c", &i, &p, &fin) != 3 || fin != ')')
        return false;
    *ident = i;
    *page = p;
    return true;
}

void FiSetFile(Fichier *fichier, File *file)
{
    doc(fichier)->file = file;
}

void FiSelectLastWindow(Fichier *fichier)
{
    const auto it = std::find(g_docs.open.begin(), g_docs.open.end(), doc(fichier));
    // Records the position in open, not an address, so tests can compare text. A document that is
    // not open gives the size of open.
    g_docs.calls.push_back("FiSelectLastWindow " + std::to_string(it - g_docs.open.begin()));
}

Feuille *FiGetMainPage(Fichier *fichier)
{
    return fichier ? doc(fichier)->feuille : nullptr;
}

void FiGetFormalismExtName(StringPtr nom, Fichier *)
{
    // The length must fit in one byte, so extName may have at most 255 characters.
    nom[0] = static_cast<UInt8>(g_docs.extName.size());
    std::memcpy(nom + 1, g_docs.extName.data(), g_docs.extName.size());
}

void FiFinRoutage(Fichier *, Feuille *)
{
    g_docs.calls.push_back("FiFinRoutage");
}

OSErr FiTransFormalism(MContext *contexte, McWriterProc ecrivain, Fichier *)
{
    // The lines go out even when an error is set, so the caller meets the refusal after a partial
    // write.
    lorvo_test::ecrit(contexte, ecrivain, g_docs.formalism);
    return g_docs.formalismErr;
}

void FiTransWindow(MContext *contexte, McWriterProc ecrivain, Fichier *)
{
    lorvo_test::ecrit(contexte, ecrivain, g_docs.window);
}

OSErr FiTransObjets(MContext *contexte, McWriterProc ecrivain, Fichier *, SInt16 drapeau)
{
    g_docs.calls.push_back("FiTransObjets " + std::to_string(drapeau));
    lorvo_test::ecrit(contexte, ecrivain, g_docs.objets);
    // Pages follow the object lines and are written whatever objetsErr says, each text in a fresh
    // handle.
    for (const lorvo_test::FakePage &p : g_docs.pages) {
        FlEcritRessourceWindow(lorvo_test::texte(p.wiwi), p.page);
        FlEcritRessourceInterface(lorvo_test::texte(p.intr), p.page);
        FlEcritRessourceEnonce(lorvo_test::texte(p.enon), p.page);
    }
    return g_docs.objetsErr;
}

UInt8 FnFinLectureFichier(UInt8 drapeau)
{
    g_docs.calls.push_back("FnFinLectureFichier " + std::to_string(drapeau));
    return drapeau;
}

SInt16 FlDialogClose(File *)
{
    return 3;
}

OSErr DaReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    const std::string ligne(texte, static_cast<std::size_t>(longueur));
    // Recorded before any check, so refused lines show up too.
    g_docs.received.push_back(ligne);
    // Lines are accepted only while g_CommandFrom is kFromFile; the reader has to set it
    // beforehand.
    if (g_CommandFrom != kFromFile)
        return paramErr;
    // Only the first "FE(" line makes a sheet, as the context holds one afterwards. The document
    // keeps it as well, which is how reset_documents finds it to free.
    if (ligne.rfind("FE(", 0) == 0 && !McGetFeuille(contexte)) {
        Str255 titre = "\004Doc.";
        SInt16 g1 = 8, g2 = 8;
        Point ou = {40, 40};
        Feuille *f = FeCreerRacine(McGetFichier(contexte), titre, reinterpret_cast<ConstStr255Param>("\004Page"), McGetFormalism(contexte), nullptr,
                                   100, nullptr, &ou, &g1, &g2, 1);
        McSetFeuille(contexte, f);
        if (Fichier *fichier = McGetFichier(contexte))
            doc(fichier)->feuille = f;
    }
    // Keys are tried in sorted order, so the shorter of two matching prefixes wins: with "OB" and
    // "OB(1" both present, "OB(1,2)" gets the answer of "OB". A refused "FE(" line has already
    // made its sheet by now.
    for (const auto &[debut, reponse] : g_docs.answers)
        if (ligne.rfind(debut, 0) == 0)
            return reponse;
    return noErr;
}

void DaFinLecture()
{
    g_docs.calls.push_back("DaFinLecture");
}

void DaSetExternalFile(SInt32, SInt32, SInt32) {}

void UtTransVersion(MContext *contexte, McWriterProc ecrivain)
{
    const char ligne[] = "VE(3,\"3.2\")";
    // The size less one leaves out the terminating null: 11 characters are sent.
    ecrivain(contexte, ligne, static_cast<SInt32>(sizeof ligne - 1));
}

void UtFin()
{
    g_docs.calls.push_back("UtFin");
}

void MnQuitter()
{
    g_docs.calls.push_back("MnQuitter");
}

void SqSysBeep(SInt16 duree)
{
    g_docs.calls.push_back("SqSysBeep " + std::to_string(duree));
}

void PfGetPrefDir(SInt16 *vRefNum, SInt32 *dirID)
{
    *vRefNum = g_docs.prefVRefNum;
    *dirID = g_docs.prefDirID;
}

OSErr PriCreer(Handle *hPrint)
{
    // On an error the caller's handle is left untouched.
    if (g_docs.priCreer != noErr)
        return g_docs.priCreer;
    *hPrint = lorvo_test::texte("PRINTREC");
    return noErr;
}

void RtWaitEndRouting(Feuille *)
{
    g_docs.calls.push_back("RtWaitEndRouting");
}

OSErr UFPutFile(ConstStr255Param, ConstStr255Param, FSSpec *choix, ScriptCode *script)
{
    // The place and script are filled in only on noErr, which is not the default: a test wanting a
    // save sets both putFile and putSpec.
    if (g_docs.putFile == noErr) {
        *choix = g_docs.putSpec;
        *script = 0;
    }
    return g_docs.putFile;
}

/* The reception chain is faked here: the origin of the line is its state. */
SInt16 g_CommandFrom = kFromUser;

/* The message context's full form is not used by the model files. */
