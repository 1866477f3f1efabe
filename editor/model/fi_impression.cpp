/* Page Setup and Print of a document, over the print record its file
 * keeps. Both act on the main sheet: its views are redrawn when the page
 * size may have changed (their page breaks follow the paper), and its
 * pages are what the job prints. */
#include "editor/model/fichier.h"

#include "editor/model/console.h"
#include "editor/model/feuille.h"
#include "editor/model/modelfile.h"
#include "editor/shell/impression.h"

namespace {

/* The document's print record, or null (with the reason on the console). */
THPrint record_of(Fichier *fichier, const char *qui)
{
    if (!fichier) {
        TxPutErrorMessage(qui);
        return nullptr;
    }
    if (!fichier->file)
        return nullptr;
    return reinterpret_cast<THPrint>(FlGetHPrint(fichier->file));
}

} // namespace

void FiFormatImpression(Fichier *fichier)
{
    THPrint h = record_of(fichier, "Fi FormatImpression:pFichier==NULL");
    if (!h)
        return;
    if (PriFormatImpression(h))
        FeRedessineTout(fichier->feuille);
}

void FiImprimer(Fichier *fichier)
{
    THPrint h = record_of(fichier, "Fi Imprimer:pFichier==NULL");
    if (!h)
        return;
    /* A record made for another printer or page list is brought up to date
     * first; the views then show the page breaks the job will use. */
    if (PriValidate(h))
        FeRedessineTout(fichier->feuille);
    Str255 nom;
    FiGetNom(nom, fichier);
    (void)PriImprimer(h, nom, FeGetRealNumberOfPages(fichier->feuille));
}
