/* The shell's alert for messages: one text, or two strings of a list
 * joined into it. */
#include "editor/shell/shell.h"

#include <mac/Appearance.h>
#include <mac/Dialogs.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 kAlerteShell = 1024;
constexpr SInt16 kApparence = 0x0FF;
constexpr SInt16 kApparenceSons = 0x10F;
constexpr ThemeSoundKind kSonAlerte = 0x616F706E; /* 'aopn' */

} // namespace

void SqAlert(ConstStr255Param texte)
{
    static const unsigned char vide[1] = {0};
    ParamText(texte ? texte : vide, vide, vide, vide);
    if (SqEnvAppearanceVersion() > kApparenceSons)
        (void)PlayThemeSound(kSonAlerte);
    (void)Alert(kAlerteShell, nullptr);
}

/* The two strings joined by a return are cut to what a Str255 holds: the
 * first keeps its place, the second loses its end. */
void SqResAlert(SInt16 strListID, SInt16 index1, SInt16 index2)
{
    Str255 message;
    Str255 explication;
    GetIndString(message, strListID, index1);
    GetIndString(explication, strListID, index2);
    if (SqEnvAppearanceVersion() > kApparence) {
        SInt16 item = 0;
        (void)StandardAlert(kAlertCautionAlert, message, explication, nullptr, &item);
        return;
    }
    Str255 texte;
    std::size_t n = message[0];
    std::memcpy(texte + 1, message + 1, n);
    if (n < 255)
        texte[1 + n++] = '\r';
    const std::size_t reste = std::min<std::size_t>(explication[0], 255 - n);
    std::memcpy(texte + 1 + n, explication + 1, reste);
    texte[0] = static_cast<UInt8>(n + reste);
    SqAlert(texte);
}
