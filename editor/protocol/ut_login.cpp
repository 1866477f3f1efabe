/* The login handshake with the platform and the end of the link's session:
 * the editor sends SC, the platform answers SC, the editor sends OC, the
 * platform answers OC; at quit the editor sends FC. A line of the platform
 * that comes out of this order is refused and answers nothing. */
#include "editor/model/console.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"

#include <mac/OSUtils.h>
#include <mac/TextUtils.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

/* Set when the editor sent its SC, until the platform's SC. */
bool g_scEnvoye = false;
/* Set when the editor sent its OC, until the platform's OC. */
bool g_ocAttendu = false;
/* Set by the platform's OC. */
bool g_connecte = false;
Str255 g_motDePasse = {0};

constexpr UInt8 kStageAlpha = 64;
constexpr UInt8 kStageBeta = 96;

const char *versionProtocole()
{
    return PfGetFrameWork() == 1 ? "2.4" : "2.9";
}

/* A service message from STR# 4 whose "%s" or "%d.%d" the caller fills. */
std::string texteService(SInt16 index)
{
    Str255 modele;
    GetIndString(modele, 4, index);
    return std::string(reinterpret_cast<const char *>(modele + 1), modele[0]);
}

}

const char *UtNomGeneration(SInt16 genre)
{
    return genre == 1 ? "Zentaro classic" : "Zentaro";
}

void UtSetMotDePasse(ConstStr255Param motDePasse)
{
    StrPCpy(g_motDePasse, motDePasse);
}

Boolean UtOpen()
{
    StrPCCpy(bufferP, "SC(");
    CaAjouteChaineP(g_nomUtilisateur);
    StrPCCat(bufferP, ",");
    CaAjouteChaineP(g_motDePasse);
    StrPCCat(bufferP, ")");
    g_scEnvoye = CaEmettreBufferP();
    return g_scEnvoye;
}

Boolean UtConnecte()
{
    return g_connecte;
}

void UtReset()
{
    g_scEnvoye = false;
    g_ocAttendu = false;
    g_connecte = false;
}

SInt16 CcSC(MContext *, const char *texte, SInt32 longueur)
{
    if (!g_scEnvoye) {
        TxPutErrorMessage("CcSC:Unexpected SC");
        return 0;
    }
    g_scEnvoye = false;
    const std::string modele = texteService(27);
    const std::string qui(texte ? texte : "", texte ? static_cast<std::size_t>(longueur) : 0);
    char message[600];
    std::snprintf(message, sizeof message, modele.c_str(), qui.c_str());
    TxPutServiceMessage(message);

    Str255 version;
    StrPCCpy(version, versionProtocole());
    StrPCCpy(bufferP, "OC(");
    CaAjouteChaineP(g_lorvo);
    StrPCCat(bufferP, ",");
    CaAjouteChaineP(version);
    StrPCCat(bufferP, ",");
    CaAjouteChaineP(g_nomUtilisateur);
    StrPCCat(bufferP, ",");
    CaAjouteLong(g_countryCode);
    StrPCCat(bufferP, ")");
    g_ocAttendu = CaEmettreBufferP();
    return 1;
}

SInt16 CcOC(MContext *, SInt32 valeur1, SInt32 valeur2)
{
    if (!g_ocAttendu) {
        TxPutErrorMessage("CcOC:Unexpected OC");
        return 0;
    }
    g_connecte = true;
    PjOC();
    g_ocAttendu = false;
    const std::string modele = texteService(28);
    char message[300];
    std::snprintf(message, sizeof message, modele.c_str(), static_cast<int>(static_cast<SInt16>(valeur1)),
                  static_cast<int>(static_cast<SInt16>(valeur2)));
    TxPutServiceMessage(message);
    return 1;
}

SInt16 CcVE(MContext *, const char *, SInt32)
{
    return 1;
}

void UtFin()
{
    if (!g_connecte)
        return;
    StrPCCpy(bufferP, "FC()");
    CaEmettreBufferP();
}

void UtTransVersion(MContext *contexte, McWriterProc ecrivain)
{
    if (!ecrivain)
        return;
    const std::string ligne = "VE(" + std::to_string(g_versionLorvo[0]) + ":" +
                              std::string(reinterpret_cast<const char *>(g_versionLorvo + 1), g_versionLorvo[0]) +
                              ")";
    ecrivain(contexte, ligne.data(), static_cast<SInt32>(ligne.size()));
}

void UtInit()
{
    AfficheC("Lorvo, the graph model editor: http://lorvo.example.org/");
    AfficheP(g_lorvo);
    if (g_stage != kStageAlpha && g_stage != kStageBeta)
        return;
    Str255 ligne;
    StrPCCpy(ligne, "Zentaro procotol version ");
    StrPCat(ligne, g_versionLorvo);
    AfficheP(ligne);
    if (g_stage == kStageAlpha) {
        AfficheC("W A R N I N G this is an alpha stage Lorvo");
        SysBeep(2);
    } else {
        AfficheC("W A R N I N G this is a beta stage Lorvo");
    }
}
