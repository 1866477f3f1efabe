/* The Apple events the program answers: open application, open and print
 * documents, quit and the theme switch; and the Standard File dialogs that
 * post open-documents events to the program itself. */
#ifndef LORVO_EDITOR_PROTOCOL_APPLEEVENTS_H
#define LORVO_EDITOR_PROTOCOL_APPLEEVENTS_H

#include <mac/AppleEvents.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>

enum : UInt32 {
    kAEPrintDocumentsID = 0x70646F63, /* 'pdoc' */
    kAppearanceClass = 0x61707072,    /* 'appr' */
    kAEThemeSwitchID = 0x74686D65,    /* 'thme' */
};

/* Installs the five handlers; the first failure's code, else 0. */
OSErr MAE_Init();

OSErr MAE_OApp(const AppleEvent *evenement, AppleEvent *reponse, SRefCon refcon);
OSErr MAE_ODoc(const AppleEvent *evenement, AppleEvent *reponse, SRefCon refcon);
OSErr MAE_PDoc(const AppleEvent *evenement, AppleEvent *reponse, SRefCon refcon);
OSErr MAE_Quit(const AppleEvent *evenement, AppleEvent *reponse, SRefCon refcon);
OSErr MAE_ThemeSwitch(const AppleEvent *evenement, AppleEvent *reponse, SRefCon refcon);

/* The open dialog for a model, and for the formalism of a new model: the
 * chosen file is posted as an open-documents event. -128 when cancelled. */
OSErr UfOpenFile();
OSErr UfNewFile();
/* The save dialog: 0 with the chosen file and its name's script, -128 when
 * cancelled or when the file to replace is not the program's. */
OSErr UFPutFile(ConstStr255Param invite, ConstStr255Param nomDefaut, FSSpec *choix, ScriptCode *script);

#endif
