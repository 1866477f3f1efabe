/* Model files on disk.
 *
 * A model is a file of creator 'WZKM' and type 'lvf1': the main sheet's
 * command lines in the data fork, each ended by CR; the version, the print
 * record, a marker, the formalism and the main window ('Doma' 1) and each
 * sub-page ('Wiwi', 'Intr', 'Enon' 128 + page) in its resource fork. A
 * formalism file ('lvf2') holds its lines in the data fork only.
 *
 * A save never touches the file it replaces until the new one is whole: it
 * is written beside it under a temporary name, the two are exchanged, and
 * the former contents are deleted. A sub-page is read only when its box is
 * opened: the new file takes the pages in memory, and from the former file
 * (or stationery pad) every page it still names that was not read. Any failure before the exchange deletes
 * the temporary file and leaves the former file as it was.
 *
 * Opening hands the stored lines to the reception chain as if they came
 * from the platform, with g_CommandFrom set to kFromFile. */
#ifndef LORVO_EDITOR_MODEL_MODELFILE_H
#define LORVO_EDITOR_MODEL_MODELFILE_H

#include "editor/protocol/mcontext.h"

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include <cstdint>
#include <vector>

struct Fichier;
struct File;

enum : OSType {
    kFlCreateur = 0x575A4B4D,   /* 'WZKM' */
    kFlTypeModele = 0x6C766631, /* 'lvf1' */
    kFlTypeFormalisme = 0x6C766632, /* 'lvf2' */
};

/* The longest line a file holds, its CR not counted. */
enum : SInt32 { kFlLigneMax = 255 };


void FlInit();
/* Removes what saves cut short left beside their models (the new files
 * they had noted), at the start of a run. */
void FlOteTemporairesLaisses();

/* Opens a model or formalism file into the context. drapeau is the father
 * box of a formalism opened for a sub-page (0 for a result document, which
 * then gets a File of its own beside the context's). 0 on success; the
 * caller then adds the document to the open list. */
OSErr FlOpenFile(MContext *contexte, std::intptr_t drapeau, FSSpec *spec);
/* Opens the formalism file of that name from the preferences folder. */
OSErr FlOpenNewFormalism(MContext *contexte, std::intptr_t drapeau, ConstStr255Param nom);

/* 1 when saved. */
SInt16 FlEnregistrer(File *file, Fichier *fichier);
SInt16 FlEnregistrerSous(File *file, Fichier *fichier);
/* 1 cancel, 2 save, 3 do not save (3 for a null File). */
SInt16 FlAskClose(File *file);
/* The close question itself. */
SInt16 FlDialogClose(File *file);

/* The line callback of a stored page's reader. */
typedef OSErr (*FlLigneProc)(MContext *contexte, const char *texte, SInt32 longueur);
/* A stored sub-page: 'Intr' then 'Enon' 128 + page (FlLecturePage), or
 * 'Wiwi' (FlLectureWiWi), line by line to the callback. 1 on success. */
SInt16 FlLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page);
SInt16 FlLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page);

/* A page of a File being read whole (its window, then its interface and
 * statement), as opening a box reads it: while it lasts, the readers above
 * take that page's resources from one opening of the file's resources,
 * made at the first of them, rather than opening the file for each. The
 * file is closed again before any line is handed on, so that the chain the
 * lines meet is the caller's; a resource already taken, or a File that no
 * longer stands at the place read, is read again as without it. What was
 * not taken goes with it. It lives in the frame of its reading: the
 * innermost one of a File and page serves. */
class FlPageEnLecture {
public:
    /* Without fenetre, the opening leaves the 'Wiwi' out. */
    FlPageEnLecture(File *file, SInt16 page, bool fenetre = true);
    ~FlPageEnLecture();
    FlPageEnLecture(const FlPageEnLecture &) = delete;
    FlPageEnLecture &operator=(const FlPageEnLecture &) = delete;

    /* The page's 'Wiwi', 'Intr' and 'Enon'; an entry is lue from the
     * opening that gave it (a handle, or the error that stood for it)
     * until a reader takes it. */
    struct Ressource {
        Handle h = nullptr;
        OSErr err = noErr;
        bool lue = false;
    };
    static constexpr int kRessources = 3; /* 'Wiwi', 'Intr', 'Enon' */

    File *file;
    SInt16 page;
    int premiere;           /* the first entry the opening reads */
    FSSpec spec{};          /* where the opening read the page */
    bool ouverte = false;   /* the opening was made */
    Ressource ressources[kRessources];
    FlPageEnLecture *precedente;
};

/* The writers of a save. A failed write fails the save that runs it. */
void FlEcritFichier(MContext *contexte, const char *texte, SInt32 longueur);
void FlEcritResource(MContext *contexte, const char *texte, SInt32 longueur);
/* The page writers take the handle in every case: stored as the page's
 * resource, or disposed of. 1 on success (an empty 'Intr' or 'Enon' is
 * written as nothing), else 0. */
SInt16 FlEcritRessourceWindow(Handle texte, SInt16 page);
SInt16 FlEcritRessourceInterface(Handle texte, SInt16 page);
SInt16 FlEcritRessourceEnonce(Handle texte, SInt16 page);

/* ---- Small operations -------------------------------------------------- */
void FlGetNom(StringPtr nom, File *file);
UInt32 FlGetDateTime(File *file);
Handle FlGetHPrint(File *file);
UInt8 FlIsNewFile(File *file);
void FlModifSyntax(File *file);
void FlModifEsthe(File *file);
UInt8 FlIsModifEsthe(File *file);
void FlResetModifSyntax(File *file);
/* Clears the syntax mark; answers whether it was set. */
UInt8 FlTestAndSendDateSyntax(File *file);
/* Frees the File and its print record; *file becomes null. */
void FlFree(File **file);
Boolean FlFileBeingRead();
/* Both dates become the date, the syntax mark is cleared; whether the File
 * exists. */
Boolean FlInitDate(File *file, UInt32 date);
/* The console's title: the name, "." and "historic", or "historic" alone. */
void FlSetHistoricName(ConstStr255Param nom);
void FlRestore(File *file);
/* The numbers of the pages the file stores ('Wiwi', 'Intr' or 'Enon' at
 * 128 + the number), read from its resource map; none for a file not
 * saved yet or whose resources cannot be opened. */
void FlPagesStockees(File *file, std::vector<SInt16> *pages);

#endif
