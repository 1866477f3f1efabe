/* Printing a model: one print record per document, the page set-up and
 * job dialogs, a document opened with one page per model page, and the
 * line-width comment of thin lines. Every call saves and restores the
 * current port and opens and closes the Print Manager around its work. */
#ifndef LORVO_EDITOR_SHELL_IMPRESSION_H
#define LORVO_EDITOR_SHELL_IMPRESSION_H

#include <mac/MacTypes.h>
#include <mac/Printing.h>

/* The line-width comment's data, made and disposed of. */
void PriInit();
void PriEnd();
/* A new print record with the default settings: 0 and *hPrint, or the
 * error (-43 when no printer can be found, after the alert). */
OSErr PriCreer(Handle *hPrint);
/* The page set-up dialog: true when the user accepted it without error. */
Boolean PriFormatImpression(THPrint hPrint);
/* True when validation replaced the record and no error occurred. */
Boolean PriValidate(THPrint hPrint);
/* Prints pages from the job dialog's first to the smaller of its last and
 * lastPage: true when the job ended without error. */
Boolean PriImprimer(THPrint hPrint, ConstStr255Param titre, SInt16 lastPage);
/* The page's size: the bottom and right of the record's page rectangle;
 * (0, 0) without a record. */
void PriGetTaillePapier(Point *taille, THPrint hPrint);
/* The comments that undo the last line width sent and set it to 1/4. */
void PriCommentLineWidth();

/* Draws one page of the model being printed (the graph windows). */
SInt16 WiDrawStuff(SInt16 page);

#endif
