/*
 * Records what the reception chain and the output queue call, by standing in the slots of three
 * function tables: gCommandHandlers, gModelHooks and gTCPSend. Two installers at namespace scope
 * put each spy in its slot and keep the former entry in a g_passed_ table. A call through a slot
 * then reaches the spy, which writes to the shared g_chain and goes on to the kept entry. Three
 * spies can answer by themselves when a test sets a field of g_chain: the send, the test for a
 * full link and the allocation of a label's text.
 */
#include "tests/protocol/chain_spies.h"
#include "tests/protocol/counted_text.h"
#include "tests/common/hook_spy.h"

#include "editor/model/attribut.h"
#include "editor/model/formalism.h"
#include "editor/model/hooks.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/tcp.h"

#include <cstdlib>

namespace lorvo_test {

// One record for the whole program. The fixture's SetUp replaces it whole after the document is
// open and the peer connected, so whatever those steps noted is dropped before the test body
// starts.
ChainSpies g_chain;

namespace {

// The text "ab" with length 2 reads "2:ab". A null pointer reads "-" whatever the length, which
// keeps a missing argument distinct from an empty one, "0:".
std::string chaine(const char *texte, SInt32 longueur)
{
    return counted_text(texte, longueur);
}

std::string chaine(CaChaine c)
{
    return counted_text(c);
}

/* What a handler that reads its own arguments has before it, up to the
 * end of the current line. */
std::string reste(const char *curseur)
{
    // The cursor carries no length, so the end comes from the readers' current line: in a line of
    // 10 bytes, a cursor 3 bytes in leaves 7. A cursor exactly at the end is valid and gives an
    // empty string; one outside the line, or no line at all, gives "?" in place of a read out of
    // bounds.
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    if (!curseur || !t || curseur < t || curseur > t + n)
        return "?";
    return std::string(curseur, static_cast<std::size_t>(t + n - curseur));
}

void note(MContext *c, const std::string &call)
{
    g_chain.calls.push_back(call);
    // The context is copied before the handler runs, so fields the handler sets afterwards do not
    // show in the copy. A null context leaves the previous copy and contextSeen as they were.
    if (c) {
        g_chain.context = *c;
        g_chain.contextSeen = true;
    }
}

} // namespace
} // namespace lorvo_test

using lorvo_test::note;
using lorvo_test::chaine;
using lorvo_test::reste;

/* The shell's cursor, reached through the model's hooks. */
namespace {

// Holds the model hooks the spies displaced. Both installers fill it, each writing different
// fields, so the order in which they run does not matter.
ModelHooks g_passed_on{};

// Goes into the same list as the handler calls, which keeps their relative order;
// ChainTest::handler_calls drops it again by its "Cu" prefix.
void spy_CuSetCurseurRapide(SInt16 n)
{
    note(nullptr, "CuSetCurseurRapide " + std::to_string(n));
    lorvo_test::pass_on(g_passed_on.CuSetCurseurRapide, n);
}

// Waits have a list of their own, so a test of the handlers' calls is not disturbed by the queue's
// waiting.
void spy_CuWait(SInt16 raison)
{
    lorvo_test::g_chain.waits.push_back("CuWait " + std::to_string(raison));
    lorvo_test::pass_on(g_passed_on.CuWait, raison);
}

void spy_CuEndWait(SInt16 raison)
{
    lorvo_test::g_chain.waits.push_back("CuEndWait " + std::to_string(raison));
    lorvo_test::pass_on(g_passed_on.CuEndWait, raison);
}

// The flag exists for its initialiser, which hands over the installing function during static
// initialisation; its value is not read, hence maybe_unused.
[[maybe_unused]] const bool g_hook_spies = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gModelHooks.CuSetCurseurRapide, spy_CuSetCurseurRapide, g_passed_on.CuSetCurseurRapide);
    lorvo_test::spy_on(gModelHooks.CuWait, spy_CuWait, g_passed_on.CuWait);
    lorvo_test::spy_on(gModelHooks.CuEndWait, spy_CuEndWait, g_passed_on.CuEndWait);
});

} // namespace

/* The handlers the chain reaches, its first link, text-only reader and
 * the links' initialisations, the send buffer, the link's state, the
 * background tasks, the labels' texts and the palette: each spy notes the
 * call and passes it on to what its slot held. */
namespace {

// Spies must go on through these copies and not through the live tables: there the slot now holds
// the spy itself, and the call would recurse without end.
CommandHandlers g_passed_handlers{};
TCPSendHooks g_passed_send{};

// As in the other handler spies, the note comes before the call is passed on, so a spied call made
// from inside the handler is listed after the handler's own entry.
SInt16 spy_CcAS(MContext *c, const char *t1, SInt32 l1, const char *t2, SInt32 l2)
{
    note(c, "CcAS " + chaine(t1, l1) + " " + chaine(t2, l2));
    return lorvo_test::pass_on(g_passed_handlers.CcAS, c, t1, l1, t2, l2);
}

SInt16 spy_CcFS(MContext *c)
{
    note(c, "CcFS");
    return lorvo_test::pass_on(g_passed_handlers.CcFS, c);
}

// Plain numbers are written bare and texts with their length: 1, "ab" and 2 give "CcKO 1 2:ab 2".
SInt16 spy_CcKO(MContext *c, SInt32 v1, const char *t, SInt32 l, SInt32 v2)
{
    note(c, "CcKO " + std::to_string(v1) + " " + chaine(t, l) + " " + std::to_string(v2));
    return lorvo_test::pass_on(g_passed_handlers.CcKO, c, v1, t, l, v2);
}

SInt16 spy_CcOS(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcOS " + chaine(t, l));
    return lorvo_test::pass_on(g_passed_handlers.CcOS, c, t, l);
}

SInt16 spy_CcRS(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcRS " + chaine(t, l));
    return lorvo_test::pass_on(g_passed_handlers.CcRS, c, t, l);
}

SInt16 spy_CcSS(MContext *c)
{
    note(c, "CcSS");
    return lorvo_test::pass_on(g_passed_handlers.CcSS, c);
}

SInt16 spy_CcOC(MContext *c, SInt32 v1, SInt32 v2)
{
    note(c, "CcOC " + std::to_string(v1) + " " + std::to_string(v2));
    return lorvo_test::pass_on(g_passed_handlers.CcOC, c, v1, v2);
}

SInt16 spy_CcSC(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcSC " + chaine(t, l));
    return lorvo_test::pass_on(g_passed_handlers.CcSC, c, t, l);
}

SInt16 spy_CcVE(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcVE " + chaine(t, l));
    return lorvo_test::pass_on(g_passed_handlers.CcVE, c, t, l);
}

SInt16 spy_CcAT(MContext *c, const char **curseur)
{
    // The hook runs before the note, so calls it causes are listed ahead of this CcAT. It must
    // leave the line that was current before it current again, or reste finds the cursor outside
    // the line and notes "?".
    if (lorvo_test::g_chain.beforeAT)
        lorvo_test::g_chain.beforeAT(c);
    // The handler receives the address of the cursor and can move it, so the remaining text has to
    // be taken before the call is passed on.
    note(c, "CcAT " + reste(*curseur));
    return lorvo_test::pass_on(g_passed_handlers.CcAT, c, curseur);
}

SInt16 spy_CcET(MContext *c, const char **curseur)
{
    note(c, "CcET " + reste(*curseur));
    return lorvo_test::pass_on(g_passed_handlers.CcET, c, curseur);
}

SInt16 spy_CcOB(MContext *c, const char **curseur)
{
    note(c, "CcOB " + reste(*curseur));
    return lorvo_test::pass_on(g_passed_handlers.CcOB, c, curseur);
}

SInt16 spy_CcSO(MContext *c, CaChaine nom, CaChaine definition)
{
    note(c, "CcSO " + chaine(nom) + " " + chaine(definition));
    return lorvo_test::pass_on(g_passed_handlers.CcSO, c, nom, definition);
}

SInt16 spy_CcAU(MContext *c, SInt32 a, SInt32 b, SInt32 d)
{
    note(c, "CcAU " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d));
    return lorvo_test::pass_on(g_passed_handlers.CcAU, c, a, b, d);
}

// The seven arguments are written in their order; a missing string still fills its place as "-",
// so the ones after it do not shift.
SInt16 spy_CcAU2(MContext *c, CaChaine k, CaChaine dep, CaChaine attDep, SInt32 modeDep, CaChaine arr, CaChaine attArr, SInt32 modeArr)
{
    note(c, "CcAU2 " + chaine(k) + " " + chaine(dep) + " " + chaine(attDep) + " " + std::to_string(modeDep) + " " + chaine(arr) + " " + chaine(attArr) + " " + std::to_string(modeArr));
    return lorvo_test::pass_on(g_passed_handlers.CcAU2, c, k, dep, attDep, modeDep, arr, attArr, modeArr);
}

// The sizes 4 and 8 in the parameters are not enforced by the language, which passes plain
// pointers; ey_call reads that many entries, so the caller must supply them.
SInt16 spy_CcEY(MContext *c, const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8])
{
    note(c, lorvo_test::ey_call(noms, valeur, police, style));
    return lorvo_test::pass_on(g_passed_handlers.CcEY, c, noms, valeur, police, style);
}

SInt16 spy_CcFA(MContext *c)
{
    note(c, "CcFA");
    return lorvo_test::pass_on(g_passed_handlers.CcFA, c);
}

SInt16 spy_CcTL(MContext *c)
{
    note(c, "CcTL");
    return lorvo_test::pass_on(g_passed_handlers.CcTL, c);
}

SInt16 spy_CcFL(MContext *c)
{
    note(c, "CcFL");
    return lorvo_test::pass_on(g_passed_handlers.CcFL, c);
}

SInt16 spy_CcVI(MContext *c, const char *nom, SInt32 lgNom, const char *commentaire, SInt32 lgCommentaire, SInt16 v1, SInt16 v2)
{
    note(c, "CcVI " + chaine(nom, lgNom) + " " + chaine(commentaire, lgCommentaire) + " " + std::to_string(v1) + " " + std::to_string(v2));
    return lorvo_test::pass_on(g_passed_handlers.CcVI, c, nom, lgNom, commentaire, lgCommentaire, v1, v2);
}

// A formalism comes here in place of a context, so g_chain.context keeps the one from an earlier
// handler. With a formalism, "ab", "c" and flags 3 the entry is "CcDO F 2:ab 1:c 3".
SInt16 spy_CcDO(Formalism *f, const char *ni, UInt16 li, const char *ne, UInt16 le, UInt32 flags)
{
    note(nullptr, std::string("CcDO ") + (f ? "F " : "- ") + chaine(ni, li) + " " + chaine(ne, le) + " " + std::to_string(flags));
    return lorvo_test::pass_on(g_passed_handlers.CcDO, f, ni, li, ne, le, flags);
}

SInt16 spy_CcVM(Formalism *f, UInt16 a, UInt16 b, UInt16 d)
{
    note(nullptr, std::string("CcVM ") + (f ? "F " : "- ") + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d));
    return lorvo_test::pass_on(g_passed_handlers.CcVM, f, a, b, d);
}

void spy_UtInit()
{
    note(nullptr, "UtInit");
    lorvo_test::pass_on(g_passed_handlers.UtInit);
}

void spy_GaInit()
{
    note(nullptr, "GaInit");
    lorvo_test::pass_on(g_passed_handlers.GaInit);
}

/* The text-only reader: the line is noted and handed to the view. */
void spy_FnPasseText(MContext *c, const char *texte, SInt32 longueur)
{
    // Copied by length, so a zero byte inside the line is kept. The length must not be negative,
    // as the cast would turn it into a huge size.
    lorvo_test::g_chain.texts.emplace_back(texte, static_cast<std::size_t>(longueur));
    lorvo_test::pass_on(g_passed_handlers.FnPasseText, c, texte, longueur);
}

void spy_SqAddBackground2(SqTacheProc tache, SInt16 priorite, const char *nom)
{
    lorvo_test::g_chain.tasks.push_back(std::string(nom) + " " + std::to_string(priorite));
    // Each registration overwrites this pointer, while the list above keeps an entry for all of
    // them.
    lorvo_test::g_chain.task = tache;
    lorvo_test::pass_on(g_passed_on.SqAddBackground2, tache, priorite, nom);
}

void spy_TCPClearBuffer()
{
    // Keeps filling in step with the real buffer, which is emptied by the call below.
    lorvo_test::g_chain.filling.clear();
    lorvo_test::pass_on(g_passed_send.TCPClearBuffer);
}

Boolean spy_TCPAddedToBuffer(ConstStr255Param ligne)
{
    // The real function goes first because its answer decides whether the line counts: a line the
    // buffer refuses must not appear in filling.
    const Boolean pris = lorvo_test::pass_on(g_passed_send.TCPAddedToBuffer, ligne);
    // The line is a Pascal string, its length in byte 0 and its text from byte 1: the bytes 3,
    // 'a', 'b', 'c' are noted as "abc".
    if (pris)
        lorvo_test::g_chain.filling.emplace_back(reinterpret_cast<const char *>(ligne + 1), ligne[0]);
    return pris;
}

OSErr spy_TCPSendBuffer()
{
    lorvo_test::ChainSpies &c = lorvo_test::g_chain;
    // A failure asked for stops the call before the real send, so filling and the real buffer stay
    // as they are. It holds for each later send until the test or TearDown sets noErr again.
    if (c.sendFailure != noErr) {
        c.sendsRefused++;
        return c.sendFailure;
    }
    /* The lines are taken before the send: the send empties its buffer. */
    const std::vector<std::string> envoi = c.filling;
    const OSErr r = lorvo_test::pass_on(g_passed_send.TCPSendBuffer);
    // A send that really fails is not listed here, nor counted in sendsRefused, which is only for
    // failures the test asked for.
    if (r == noErr)
        c.sends.push_back(envoi);
    return r;
}

Boolean spy_RmPlein()
{
    // When full is set the real test is not run at all; when it is clear the link's own answer
    // stands, so a test can force a full link but not a free one.
    return lorvo_test::g_chain.full || lorvo_test::pass_on(g_passed_on.RmPlein);
}

OSErr spy_PrReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    const char *t = nullptr;
    SInt32 n = 0;
    // The noted line is the readers' current one, not the texte and longueur received, which are
    // only passed on.
    CaRestoreCommande(&t, &n);
    lorvo_test::g_chain.linkLines.emplace_back(t, static_cast<std::size_t>(n));
    return lorvo_test::pass_on(g_passed_handlers.PrReceptionMessage, contexte, texte, longueur);
}

char *spy_DrMallocTranscodeText(AttributT *attribut, const char *texte, SInt32 longueur)
{
    if (lorvo_test::g_chain.refuseLabelMemory) {
        // Cleared before answering, so just one allocation is refused and the next goes through; a
        // test that wants a second refusal must set it again.
        lorvo_test::g_chain.refuseLabelMemory = false;
        return nullptr;
    }
    return lorvo_test::pass_on(g_passed_on.DrMallocTranscodeText, attribut, texte, longueur);
}

void spy_MPAttachToGroup(Palette *p, TypeObjet *type, UInt16 groupe)
{
    // Only the group number is kept; the palette and the type are passed on without being noted.
    lorvo_test::g_chain.palette.push_back("MPAttachToGroup " + std::to_string(groupe));
    lorvo_test::pass_on(g_passed_on.MPAttachToGroup, p, type, groupe);
}

// Each line names the same slot three times: in the table, as the spy and in the copy. Several
// handlers share a signature, such as CcOS, CcRS, CcSC and CcVE, so a mix-up among them would
// compile and send calls to the wrong handler. A new spy takes effect only once it has its line
// here.
[[maybe_unused]] const bool g_chain_spies = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gCommandHandlers.CcAS, spy_CcAS, g_passed_handlers.CcAS);
    lorvo_test::spy_on(gCommandHandlers.CcFS, spy_CcFS, g_passed_handlers.CcFS);
    lorvo_test::spy_on(gCommandHandlers.CcKO, spy_CcKO, g_passed_handlers.CcKO);
    lorvo_test::spy_on(gCommandHandlers.CcOS, spy_CcOS, g_passed_handlers.CcOS);
    lorvo_test::spy_on(gCommandHandlers.CcRS, spy_CcRS, g_passed_handlers.CcRS);
    lorvo_test::spy_on(gCommandHandlers.CcSS, spy_CcSS, g_passed_handlers.CcSS);
    lorvo_test::spy_on(gCommandHandlers.CcOC, spy_CcOC, g_passed_handlers.CcOC);
    lorvo_test::spy_on(gCommandHandlers.CcSC, spy_CcSC, g_passed_handlers.CcSC);
    lorvo_test::spy_on(gCommandHandlers.CcVE, spy_CcVE, g_passed_handlers.CcVE);
    lorvo_test::spy_on(gCommandHandlers.CcAT, spy_CcAT, g_passed_handlers.CcAT);
    lorvo_test::spy_on(gCommandHandlers.CcET, spy_CcET, g_passed_handlers.CcET);
    lorvo_test::spy_on(gCommandHandlers.CcOB, spy_CcOB, g_passed_handlers.CcOB);
    lorvo_test::spy_on(gCommandHandlers.CcSO, spy_CcSO, g_passed_handlers.CcSO);
    lorvo_test::spy_on(gCommandHandlers.CcAU, spy_CcAU, g_passed_handlers.CcAU);
    lorvo_test::spy_on(gCommandHandlers.CcAU2, spy_CcAU2, g_passed_handlers.CcAU2);
    lorvo_test::spy_on(gCommandHandlers.CcEY, spy_CcEY, g_passed_handlers.CcEY);
    lorvo_test::spy_on(gCommandHandlers.CcFA, spy_CcFA, g_passed_handlers.CcFA);
    lorvo_test::spy_on(gCommandHandlers.CcTL, spy_CcTL, g_passed_handlers.CcTL);
    lorvo_test::spy_on(gCommandHandlers.CcFL, spy_CcFL, g_passed_handlers.CcFL);
    lorvo_test::spy_on(gCommandHandlers.CcVI, spy_CcVI, g_passed_handlers.CcVI);
    lorvo_test::spy_on(gCommandHandlers.CcDO, spy_CcDO, g_passed_handlers.CcDO);
    lorvo_test::spy_on(gCommandHandlers.CcVM, spy_CcVM, g_passed_handlers.CcVM);
    lorvo_test::spy_on(gCommandHandlers.UtInit, spy_UtInit, g_passed_handlers.UtInit);
    lorvo_test::spy_on(gCommandHandlers.GaInit, spy_GaInit, g_passed_handlers.GaInit);
    lorvo_test::spy_on(gCommandHandlers.FnPasseText, spy_FnPasseText, g_passed_handlers.FnPasseText);
    lorvo_test::spy_on(gModelHooks.SqAddBackground2, spy_SqAddBackground2, g_passed_on.SqAddBackground2);
    lorvo_test::spy_on(gTCPSend.TCPClearBuffer, spy_TCPClearBuffer, g_passed_send.TCPClearBuffer);
    lorvo_test::spy_on(gTCPSend.TCPAddedToBuffer, spy_TCPAddedToBuffer, g_passed_send.TCPAddedToBuffer);
    lorvo_test::spy_on(gTCPSend.TCPSendBuffer, spy_TCPSendBuffer, g_passed_send.TCPSendBuffer);
    lorvo_test::spy_on(gModelHooks.RmPlein, spy_RmPlein, g_passed_on.RmPlein);
    lorvo_test::spy_on(gCommandHandlers.PrReceptionMessage, spy_PrReceptionMessage, g_passed_handlers.PrReceptionMessage);
    lorvo_test::spy_on(gModelHooks.DrMallocTranscodeText, spy_DrMallocTranscodeText, g_passed_on.DrMallocTranscodeText);
    lorvo_test::spy_on(gModelHooks.MPAttachToGroup, spy_MPAttachToGroup, g_passed_on.MPAttachToGroup);
});

} // namespace
