/* The preferences the model reads, and the printing comment it emits. */
#ifndef LORVO_EDITOR_SHELL_PREFS_H
#define LORVO_EDITOR_SHELL_PREFS_H

#include <mac/MacTypes.h>

/* The platform framework in use: 1 the older, 2 the newer. */
SInt16 PfGetFrameWork();
/* Draw the statement object (the logo) when copying / when printing. */
Boolean PfGetCopyLogo();
Boolean PfGetPrintLogo();

/* While printing: the comment that sets the line width of what follows. */
void PriCommentLineWidth();

/* The preferences file: the module's start-up, opening (0, or the error
 * that stops the program's start-up), the user's name it holds, and the
 * saving at the end. */
void PfInit();
OSErr PfOpenPrefFile();
void PfCopyName(StringPtr nom);
/* 0, or the error that kept the file as it was; nothing is written while
 * another instance holds the file. */
OSErr PfSavePrefs();

/* The four strings of the PF line (the first is the user's name). */
void PfGetPref1(StringPtr s1, StringPtr s2, StringPtr s3, StringPtr s4);
void PfSetPref1(ConstStr255Param s1, ConstStr255Param s2, ConstStr255Param s3, ConstStr255Param s4);
/* The Preferences folder found at opening. */
void PfGetPrefDir(SInt16 *vRefNum, SInt32 *dirID);
void PfSetFrameWork(SInt16 valeur);
Boolean PfGetLogActivity();
void PfSetLogActivity(Boolean on);
/* Set when another instance held the file: nothing is saved. */
Boolean PfIsReadOnly();
/* The preferences file's reference number (0 while none is open); closes
 * it, for whoever ends the run early. */
SInt16 PfGetRefNum();
void PfClosePrefFile();

#endif
