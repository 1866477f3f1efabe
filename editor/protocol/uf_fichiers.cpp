/* The Standard File dialogs of the File menu: a model to open, the
 * formalism of a new model, the place to save a model. The two open
 * dialogs do not open anything themselves: the chosen file is posted to
 * the program as an open-documents event, whose handler opens it. */
#include "editor/protocol/appleevents.h"

#include "editor/model/console.h"
#include "editor/model/fichier.h"
#include "editor/shell/pae.h"
#include "editor/shell/shell.h"

#include <mac/Files.h>
#include <mac/StandardFile.h>
#include <mac/TextUtils.h>
#include <mac/Windows.h>

namespace {

constexpr OSType kModele = 0x6C766631;     /* 'lvf1' */
constexpr OSType kFormalisme = 0x6C766632; /* 'lvf2' */
constexpr OSType kGraf = 0x47524146;       /* 'GRAF' */
constexpr OSType kCreateur = 0x575A4B4D;   /* 'WZKM' */
constexpr SInt16 kDialogueOuvrir = -6042;
constexpr SInt16 kPremierAppel = -1;
constexpr SInt16 kSansMenus = 3;
constexpr SInt16 kMessages = 4;
constexpr SInt16 kInviteModele = 3;
constexpr SInt16 kInviteFormalisme = 4;
constexpr SInt16 kNotices = 27;
constexpr SInt16 kSansFormalisme = 17;
constexpr OSErr kAnnule = -128;

/* A document that is open already is not offered again. */
Boolean cacheOuverts(CInfoPBPtr pb, void *)
{
    return pb && pb->hFileInfo.ioNamePtr && FiDejaOuvert(pb->hFileInfo.ioNamePtr);
}

/* The dialog says what it asks for in its title. */
SInt16 titre(SInt16 item, DialogPtr dialogue, void *invite)
{
    if (item == kPremierAppel && dialogue && invite)
        SetWTitle(dialogue, static_cast<const unsigned char *>(invite));
    return item;
}

/* The open dialog over the types; false when the user cancelled. */
bool choisir(SInt16 invite, const OSType *types, SInt16 nbTypes, StandardFileReply *reponse)
{
    Str255 texte;
    GetIndString(texte, kMessages, invite);
    *reponse = StandardFileReply{};
    SqBeginDialog(kSansMenus);
    CustomGetFile(&cacheOuverts, nbTypes, types, reponse, kDialogueOuvrir, Point{-1, -1}, &titre, nullptr, nullptr,
                  nullptr, texte);
    SqEndDialog();
    return reponse->sfGood;
}

} // namespace

OSErr UfOpenFile()
{
    static const OSType types[] = {kModele, kGraf};
    StandardFileReply reponse;
    if (!choisir(kInviteModele, types, 2, &reponse))
        return kAnnule;
    if (reponse.sfType == kGraf) {
        TxPutErrorMessage("UfOpenFile: a GRAF file cannot be opened by Lorvo");
        return kAnnule;
    }
    return PAE_PostODoc(&reponse.sfFile);
}

OSErr UfNewFile()
{
    static const OSType types[] = {kFormalisme};
    StandardFileReply reponse;
    if (!choisir(kInviteFormalisme, types, 1, &reponse)) {
        SqResAlert(kNotices, kSansFormalisme, 0);
        return kAnnule;
    }
    return PAE_PostODoc(&reponse.sfFile);
}

OSErr UFPutFile(ConstStr255Param invite, ConstStr255Param nomDefaut, FSSpec *choix, ScriptCode *script)
{
    StandardFileReply reponse{};
    StandardPutFile(invite, nomDefaut, &reponse);
    if (!reponse.sfGood)
        return kAnnule;
    if (reponse.sfReplacing) {
        FInfo info{};
        if (FSpGetFInfo(&reponse.sfFile, &info) != noErr) {
            AfficheC("UFPutFile:FSpGetFInfo");
            return kAnnule;
        }
        if (info.fdCreator != kCreateur) {
            TxPutErrorMessage("Sorry, I could not replace a file that do not belong to Lorvo");
            return kAnnule;
        }
    }
    if (choix)
        *choix = reponse.sfFile;
    if (script)
        *script = reponse.sfScript;
    return noErr;
}
