/* The shell's services as the formalism suites stand them in: alerts kept
 * for the suite to read, the memory answer it sets, the small font. The
 * shell's own suites link the real ones instead. */
#include "tests/model/fake_formalism.h"

#include "editor/model/texttool.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

using lorvo_test::g_fakes;

/* The text tool's measuring port, which belongs to the shell. */
GrafPtr TtGetLocalGrafPort()
{
    return lorvo_test::measuring_port();
}

void SqAlert(ConstStr255Param texte)
{
    g_fakes.alertes.emplace_back(reinterpret_cast<const char *>(texte + 1), texte[0]);
}

/* The paste's table of pending styles. */
void DrAddTranscodeStyle(AttributT *attribut, WaitStyle *attente)
{
    g_fakes.transcodes.emplace_back(attribut, attente);
}

SInt16 SqIsMemoryAvailable()
{
    return g_fakes.memoire;
}

SInt16 DiGetSmallFontID()
{
    return 1;
}

SInt16 DiGetSmallFontSize()
{
    return 9;
}

void RT2ReOrganise(Objet)
{
    g_fakes.reorganises++;
}
