#include "tests/protocol/chain_spies.h"
#include "tests/protocol/counted_text.h"
#include "tests/common/hook_spy.h"

#include "editor/model/attribut.h"
#include "editor/model/formalism.h"
#include "editor/model/hooks.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"

#include <cstdlib>

namespace lorvo_test {

ChainSpies g_chain;

namespace {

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

ModelHooks g_passed_on{};

void spy_CuSetCurseurRapide(SInt16 n)
{
    note(nullptr, "CuSetCurseurRapide " + std::to_string(n));
    lorvo_test::pass_on(g_passed_on.CuSetCurseurRapide, n);
}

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

[[maybe_unused]] const bool g_hook_spies = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gModelHooks.CuSetCurseurRapide, spy_CuSetCurseurRapide, g_passed_on.CuSetCurseurRapide);
    lorvo_test::spy_on(gModelHooks.CuWait, spy_CuWait, g_passed_on.CuWait);
    lorvo_test::spy_on(gModelHooks.CuEndWait, spy_CuEndWait, g_passed_on.CuEndWait);
});

} // namespace

extern "C" {

SInt16 __real__Z4CcASP8MContextPKciS2_i(MContext *c, const char *t1, SInt32 l1, const char *t2, SInt32 l2);
SInt16 __wrap__Z4CcASP8MContextPKciS2_i(MContext *c, const char *t1, SInt32 l1, const char *t2, SInt32 l2)
{
    note(c, "CcAS " + chaine(t1, l1) + " " + chaine(t2, l2));
    return __real__Z4CcASP8MContextPKciS2_i(c, t1, l1, t2, l2);
}

SInt16 __real__Z4CcFSP8MContext(MContext *c);
SInt16 __wrap__Z4CcFSP8MContext(MContext *c)
{
    note(c, "CcFS");
    return __real__Z4CcFSP8MContext(c);
}

SInt16 __real__Z4CcKOP8MContextiPKcii(MContext *c, SInt32 v1, const char *t, SInt32 l, SInt32 v2);
SInt16 __wrap__Z4CcKOP8MContextiPKcii(MContext *c, SInt32 v1, const char *t, SInt32 l, SInt32 v2)
{
    note(c, "CcKO " + std::to_string(v1) + " " + chaine(t, l) + " " + std::to_string(v2));
    return __real__Z4CcKOP8MContextiPKcii(c, v1, t, l, v2);
}

SInt16 __real__Z4CcOSP8MContextPKci(MContext *c, const char *t, SInt32 l);
SInt16 __wrap__Z4CcOSP8MContextPKci(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcOS " + chaine(t, l));
    return __real__Z4CcOSP8MContextPKci(c, t, l);
}

SInt16 __real__Z4CcRSP8MContextPKci(MContext *c, const char *t, SInt32 l);
SInt16 __wrap__Z4CcRSP8MContextPKci(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcRS " + chaine(t, l));
    return __real__Z4CcRSP8MContextPKci(c, t, l);
}

SInt16 __real__Z4CcSSP8MContext(MContext *c);
SInt16 __wrap__Z4CcSSP8MContext(MContext *c)
{
    note(c, "CcSS");
    return __real__Z4CcSSP8MContext(c);
}

SInt16 __real__Z4CcOCP8MContextii(MContext *c, SInt32 v1, SInt32 v2);
SInt16 __wrap__Z4CcOCP8MContextii(MContext *c, SInt32 v1, SInt32 v2)
{
    note(c, "CcOC " + std::to_string(v1) + " " + std::to_string(v2));
    return __real__Z4CcOCP8MContextii(c, v1, v2);
}

SInt16 __real__Z4CcSCP8MContextPKci(MContext *c, const char *t, SInt32 l);
SInt16 __wrap__Z4CcSCP8MContextPKci(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcSC " + chaine(t, l));
    return __real__Z4CcSCP8MContextPKci(c, t, l);
}

SInt16 __real__Z4CcVEP8MContextPKci(MContext *c, const char *t, SInt32 l);
SInt16 __wrap__Z4CcVEP8MContextPKci(MContext *c, const char *t, SInt32 l)
{
    note(c, "CcVE " + chaine(t, l));
    return __real__Z4CcVEP8MContextPKci(c, t, l);
}

SInt16 __real__Z4CcATP8MContextPPKc(MContext *c, const char **curseur);
SInt16 __wrap__Z4CcATP8MContextPPKc(MContext *c, const char **curseur)
{
    if (lorvo_test::g_chain.beforeAT)
        lorvo_test::g_chain.beforeAT(c);
    note(c, "CcAT " + reste(*curseur));
    return __real__Z4CcATP8MContextPPKc(c, curseur);
}

SInt16 __real__Z4CcETP8MContextPPKc(MContext *c, const char **curseur);
SInt16 __wrap__Z4CcETP8MContextPPKc(MContext *c, const char **curseur)
{
    note(c, "CcET " + reste(*curseur));
    return __real__Z4CcETP8MContextPPKc(c, curseur);
}

SInt16 __real__Z4CcOBP8MContextPPKc(MContext *c, const char **curseur);
SInt16 __wrap__Z4CcOBP8MContextPPKc(MContext *c, const char **curseur)
{
    note(c, "CcOB " + reste(*curseur));
    return __real__Z4CcOBP8MContextPPKc(c, curseur);
}

SInt16 __real__Z4CcSOP8MContext8CaChaineS1_(MContext *c, CaChaine nom, CaChaine definition);
SInt16 __wrap__Z4CcSOP8MContext8CaChaineS1_(MContext *c, CaChaine nom, CaChaine definition)
{
    note(c, "CcSO " + chaine(nom) + " " + chaine(definition));
    return __real__Z4CcSOP8MContext8CaChaineS1_(c, nom, definition);
}

SInt16 __real__Z4CcAUP8MContextiii(MContext *c, SInt32 a, SInt32 b, SInt32 d);
SInt16 __wrap__Z4CcAUP8MContextiii(MContext *c, SInt32 a, SInt32 b, SInt32 d)
{
    note(c, "CcAU " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d));
    return __real__Z4CcAUP8MContextiii(c, a, b, d);
}

SInt16 __real__Z5CcAU2P8MContext8CaChaineS1_S1_iS1_S1_i(MContext *c, CaChaine k, CaChaine dep, CaChaine attDep, SInt32 modeDep, CaChaine arr, CaChaine attArr, SInt32 modeArr);
SInt16 __wrap__Z5CcAU2P8MContext8CaChaineS1_S1_iS1_S1_i(MContext *c, CaChaine k, CaChaine dep, CaChaine attDep, SInt32 modeDep, CaChaine arr, CaChaine attArr, SInt32 modeArr)
{
    note(c, "CcAU2 " + chaine(k) + " " + chaine(dep) + " " + chaine(attDep) + " " + std::to_string(modeDep) + " " + chaine(arr) + " " + chaine(attArr) + " " + std::to_string(modeArr));
    return __real__Z5CcAU2P8MContext8CaChaineS1_S1_iS1_S1_i(c, k, dep, attDep, modeDep, arr, attArr, modeArr);
}

SInt16 __real__Z4CcEYP8MContextPK8CaChaineiS1_PKi(MContext *c, const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8]);
SInt16 __wrap__Z4CcEYP8MContextPK8CaChaineiS1_PKi(MContext *c, const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8])
{
    note(c, lorvo_test::ey_call(noms, valeur, police, style));
    return __real__Z4CcEYP8MContextPK8CaChaineiS1_PKi(c, noms, valeur, police, style);
}

SInt16 __real__Z4CcFAP8MContext(MContext *c);
SInt16 __wrap__Z4CcFAP8MContext(MContext *c)
{
    note(c, "CcFA");
    return __real__Z4CcFAP8MContext(c);
}

SInt16 __real__Z4CcTLP8MContext(MContext *c);
SInt16 __wrap__Z4CcTLP8MContext(MContext *c)
{
    note(c, "CcTL");
    return __real__Z4CcTLP8MContext(c);
}

SInt16 __real__Z4CcFLP8MContext(MContext *c);
SInt16 __wrap__Z4CcFLP8MContext(MContext *c)
{
    note(c, "CcFL");
    return __real__Z4CcFLP8MContext(c);
}

SInt16 __real__Z4CcVIP8MContextPKciS2_iss(MContext *c, const char *nom, SInt32 lgNom, const char *commentaire, SInt32 lgCommentaire, SInt16 v1, SInt16 v2);
SInt16 __wrap__Z4CcVIP8MContextPKciS2_iss(MContext *c, const char *nom, SInt32 lgNom, const char *commentaire, SInt32 lgCommentaire, SInt16 v1, SInt16 v2)
{
    note(c, "CcVI " + chaine(nom, lgNom) + " " + chaine(commentaire, lgCommentaire) + " " + std::to_string(v1) + " " + std::to_string(v2));
    return __real__Z4CcVIP8MContextPKciS2_iss(c, nom, lgNom, commentaire, lgCommentaire, v1, v2);
}

SInt16 __real__Z4CcDOP9FormalismPKctS2_tj(Formalism *f, const char *ni, UInt16 li, const char *ne, UInt16 le, UInt32 flags);
SInt16 __wrap__Z4CcDOP9FormalismPKctS2_tj(Formalism *f, const char *ni, UInt16 li, const char *ne, UInt16 le, UInt32 flags)
{
    note(nullptr, std::string("CcDO ") + (f ? "F " : "- ") + chaine(ni, li) + " " + chaine(ne, le) + " " + std::to_string(flags));
    return __real__Z4CcDOP9FormalismPKctS2_tj(f, ni, li, ne, le, flags);
}

SInt16 __real__Z4CcVMP9Formalismttt(Formalism *f, UInt16 a, UInt16 b, UInt16 d);
SInt16 __wrap__Z4CcVMP9Formalismttt(Formalism *f, UInt16 a, UInt16 b, UInt16 d)
{
    note(nullptr, std::string("CcVM ") + (f ? "F " : "- ") + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d));
    return __real__Z4CcVMP9Formalismttt(f, a, b, d);
}

void __real__Z6UtInitv();
void __wrap__Z6UtInitv()
{
    note(nullptr, "UtInit");
    __real__Z6UtInitv();
}

void __real__Z6GaInitv();
void __wrap__Z6GaInitv()
{
    note(nullptr, "GaInit");
    __real__Z6GaInitv();
}

/* The text-only reader: the line is noted and handed to the view. */
void __real__Z11FnPasseTextP8MContextPKci(MContext *, const char *, SInt32);
void __wrap__Z11FnPasseTextP8MContextPKci(MContext *c, const char *texte, SInt32 longueur)
{
    lorvo_test::g_chain.texts.emplace_back(texte, static_cast<std::size_t>(longueur));
    __real__Z11FnPasseTextP8MContextPKci(c, texte, longueur);
}

void __real__Z16SqAddBackground2PFsvEsPKc(SqTacheProc, SInt16, const char *);
void __wrap__Z16SqAddBackground2PFsvEsPKc(SqTacheProc tache, SInt16 priorite, const char *nom)
{
    lorvo_test::g_chain.tasks.push_back(std::string(nom) + " " + std::to_string(priorite));
    lorvo_test::g_chain.task = tache;
    __real__Z16SqAddBackground2PFsvEsPKc(tache, priorite, nom);
}

void __real__Z14TCPClearBufferv();
void __wrap__Z14TCPClearBufferv()
{
    lorvo_test::g_chain.filling.clear();
    __real__Z14TCPClearBufferv();
}

Boolean __real__Z16TCPAddedToBufferPKh(ConstStr255Param);
Boolean __wrap__Z16TCPAddedToBufferPKh(ConstStr255Param ligne)
{
    const Boolean pris = __real__Z16TCPAddedToBufferPKh(ligne);
    if (pris)
        lorvo_test::g_chain.filling.emplace_back(reinterpret_cast<const char *>(ligne + 1), ligne[0]);
    return pris;
}

OSErr __real__Z13TCPSendBufferv();
OSErr __wrap__Z13TCPSendBufferv()
{
    lorvo_test::ChainSpies &c = lorvo_test::g_chain;
    if (c.sendFailure != noErr) {
        c.sendsRefused++;
        return c.sendFailure;
    }
    /* The lines are taken before the send: the send empties its buffer,
     * and a linker that wraps calls inside the transport's own object
     * (lld does) brings that through the clearing spy too. */
    const std::vector<std::string> envoi = c.filling;
    const OSErr r = __real__Z13TCPSendBufferv();
    if (r == noErr)
        c.sends.push_back(envoi);
    return r;
}

Boolean __real__Z7RmPleinv();
Boolean __wrap__Z7RmPleinv()
{
    return lorvo_test::g_chain.full || __real__Z7RmPleinv();
}

OSErr __real__Z18PrReceptionMessageP8MContextPKci(MContext *, const char *, SInt32);
OSErr __wrap__Z18PrReceptionMessageP8MContextPKci(MContext *contexte, const char *texte, SInt32 longueur)
{
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    lorvo_test::g_chain.linkLines.emplace_back(t, static_cast<std::size_t>(n));
    return __real__Z18PrReceptionMessageP8MContextPKci(contexte, texte, longueur);
}

char *__real__Z21DrMallocTranscodeTextP9AttributTPKci(AttributT *, const char *, SInt32);
char *__wrap__Z21DrMallocTranscodeTextP9AttributTPKci(AttributT *attribut, const char *texte, SInt32 longueur)
{
    if (lorvo_test::g_chain.refuseLabelMemory) {
        lorvo_test::g_chain.refuseLabelMemory = false;
        return nullptr;
    }
    return __real__Z21DrMallocTranscodeTextP9AttributTPKci(attribut, texte, longueur);
}

void __real__Z15MPAttachToGroupP7PaletteP9TypeObjett(Palette *, TypeObjet *, UInt16);
void __wrap__Z15MPAttachToGroupP7PaletteP9TypeObjett(Palette *p, TypeObjet *type, UInt16 groupe)
{
    lorvo_test::g_chain.palette.push_back("MPAttachToGroup " + std::to_string(groupe));
    __real__Z15MPAttachToGroupP7PaletteP9TypeObjett(p, type, groupe);
}

} // extern "C"
