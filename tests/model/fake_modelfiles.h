/* The documents, the model text and the shell as the model files need
 * them, linked in place of the pending stops: recording fakes whose
 * written lines and received lines the tests control and read back. */
#ifndef LORVO_TESTS_MODEL_FAKE_MODELFILES_H
#define LORVO_TESTS_MODEL_FAKE_MODELFILES_H

#include "editor/model/stockage.h"

#include <mac/MacTypes.h>

#include <map>
#include <string>
#include <vector>

struct Feuille;

namespace lorvo_test {

/* A document as the fakes keep it. */
struct FakeDoc {
    File *file = nullptr;
    Feuille *feuille = nullptr;
    SInt16 dernierePage = 0;
};

/* One sub-page as the object writer hands it to the page writers. */
struct FakePage {
    SInt16 page;
    std::string wiwi, intr, enon;
};

struct DocumentsFakes {
    /* What the writers write. */
    std::vector<std::string> doma;      /* after the version line: formalism then window */
    std::vector<std::string> formalism; /* FiTransFormalism's lines */
    std::vector<std::string> window;    /* FiTransWindow's lines */
    std::vector<std::string> objets;    /* FiTransObjets' lines */
    std::vector<FakePage> pages;
    /* What the formalism and object writers answer: a refused line. */
    OSErr formalismErr = noErr;
    OSErr objetsErr = noErr;
    std::string extName = "Petri nets";
    /* Every received line, and the answers: a line that starts with a key
     * of `answers` gets its value; a line starting "FE(" makes the sheet. */
    std::vector<std::string> received;
    std::map<std::string, OSErr> answers;
    /* The documents made, open, and the calls seen. */
    std::vector<FakeDoc *> made;
    std::vector<FakeDoc *> open;
    std::vector<std::string> calls;
    bool cancelClose = false;
    OSErr priCreer = noErr;
    SInt16 prefVRefNum = 0;
    SInt32 prefDirID = 0;
    /* The save dialog's answer: the place chosen when noErr. */
    OSErr putFile = -128;
    FSSpec putSpec{};
};
extern DocumentsFakes g_docs;

/* Clears the fakes, freeing the documents and sheets they hold. */
void reset_documents();

} // namespace lorvo_test

#endif
