#include "tests/model/documents_spies.h"

#include "editor/model/fichier.h"
#include "editor/model/stockage.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"

#include <mac/Windows.h>

#include <cstring>

namespace lorvo_test {

std::vector<std::string> g_spied;
std::function<void(MContext *, bool)> g_window_line;

std::vector<std::string> spied_starting(const std::string &prefix)
{
    std::vector<std::string> v;
    for (const std::string &c : g_spied)
        if (c.rfind(prefix, 0) == 0)
            v.push_back(c);
    return v;
}

} // namespace lorvo_test

using lorvo_test::g_spied;
struct Liste;
struct Fichier;

extern "C" {
void __real__Z26ReDisposeResultFromFichierP8MContextP7Fichiers(MContext *, Fichier *, SInt16);
void __wrap__Z26ReDisposeResultFromFichierP8MContextP7Fichiers(MContext *c, Fichier *f, SInt16 tous)
{
    g_spied.push_back("ReDisposeResultFromFichier " + std::to_string(tous));
    __real__Z26ReDisposeResultFromFichierP8MContextP7Fichiers(c, f, tous);
}

void __real__Z16QuResetQuestionsP5Liste(Liste *);
void __wrap__Z16QuResetQuestionsP5Liste(Liste *l)
{
    g_spied.push_back("QuResetQuestions");
    __real__Z16QuResetQuestionsP5Liste(l);
}

void __real__Z6QuFreeP5Liste(Liste *);
void __wrap__Z6QuFreeP5Liste(Liste *l)
{
    g_spied.push_back("QuFree");
    __real__Z6QuFreeP5Liste(l);
}

void __real__Z14SqRecalculMenuv();
void __wrap__Z14SqRecalculMenuv()
{
    g_spied.push_back("SqRecalculMenu");
    __real__Z14SqRecalculMenuv();
}

void __real__Z12DiUrgentQuitv();
void __wrap__Z12DiUrgentQuitv()
{
    g_spied.push_back("DiUrgentQuit");
    __real__Z12DiUrgentQuitv();
}

void __real__Z6FlFreePP4File(File **);
void __wrap__Z6FlFreePP4File(File **file)
{
    g_spied.push_back("FlFree " + (file && *file ? std::string(reinterpret_cast<const char *>((*file)->name + 1),
                                                              (*file)->name[0])
                                                 : std::string("-")));
    __real__Z6FlFreePP4File(file);
}

OSErr __real__Z18WiReceptionMessageP8MContextPKci(MContext *, const char *, SInt32);
OSErr __wrap__Z18WiReceptionMessageP8MContextPKci(MContext *c, const char *texte, SInt32 longueur)
{
    const bool wi = lorvo_test::g_window_line && longueur >= 3 && std::memcmp(texte, "WI(", 3) == 0;
    if (wi)
        lorvo_test::g_window_line(c, false);
    const OSErr err = __real__Z18WiReceptionMessageP8MContextPKci(c, texte, longueur);
    if (wi)
        lorvo_test::g_window_line(c, true);
    return err;
}

void __real__Z14WiTransFenetreP8MContextPFvS0_PKciEP8GrafPort(MContext *, McWriterProc, WindowPtr);
void __wrap__Z14WiTransFenetreP8MContextPFvS0_PKciEP8GrafPort(MContext *c, McWriterProc w, WindowPtr f)
{
    g_spied.push_back("WiTransFenetre " + std::to_string(g_ToFile));
    __real__Z14WiTransFenetreP8MContextPFvS0_PKciEP8GrafPort(c, w, f);
}
}
