/* Shared by the whole-model suites and fuzz targets: a Unix volume with a
 * preferences folder holding the formalism file, documents opened from it
 * through the real model files, lines sent through the real chain, and a
 * description of a sheet object by object to compare two models. */
#ifndef LORVO_TESTS_INTEGRATION_INTEGRATION_SUPPORT_H
#define LORVO_TESTS_INTEGRATION_INTEGRATION_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/model/formalism_test_support.h"

#include "editor/protocol/mcontext.h"

#include <mac/Files.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Feuille;
struct Fichier;

namespace lorvo_test {

/* A volume of its own under a temporary directory, the File and Resource
 * Managers started on it, a System file, the preferences folder "prefs"
 * holding the formalism file "petri" made of the formalism lines and the
 * main view's line. */
class WholeVolume {
public:
    /* False (with a message) when the volume could not be set up. */
    bool start(const std::vector<std::string> &formalism);
    void stop();
    /* Every document closed and the volumes let go, the folders kept; and
     * the same folders mounted again, as a new run of the program finds
     * them (false, with a message, when that failed). */
    void unmount();
    bool mount();
    std::string path(const std::string &name) const { return vol_ + "/" + name; }
    const std::string &folder() const { return vol_; }
    FSSpec spec(const std::string &name) const;
    /* A new model from the formalism file, its document in the open list. */
    Fichier *new_model(MContext *contexte);
    /* A model file of the volume opened into a fresh context. */
    Fichier *open_model(MContext *contexte, const std::string &name);
    /* Saves the document under the name (the save dialog answers it). */
    bool save_as(Fichier *fichier, const std::string &name);

private:
    std::unique_ptr<TempDir> dir_;
    std::string vol_;
    SInt16 vrefnum_ = 0;
};

/* The fixture of the whole-model suites: the formalism fixture's state,
 * the stand-ins reset, and a volume of its own started. */
class WholeVolumeTest : public FormalismFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    WholeVolume volume_;
};

/* A model file as bytes: its data fork and each resource of its side
 * file, read without the volume code. */
struct Stored {
    std::string data;
    std::map<std::pair<std::string, int>, std::string> resources;
};
Stored stored(const WholeVolume &v, const std::string &name);

/* The model's modules started as the program starts them. */
void start_model();

/* The formalism lines of the fixture file. */
std::vector<std::string> full_formalism();

/* Sends each line through the reception chain as the platform would;
 * answers each line's result. */
std::vector<OSErr> send_lines(MContext *contexte, const std::vector<std::string> &lignes);

/* Every object of the sheet and, through the boxes, of its opened pages:
 * one line per object with its identifier, class, type, position,
 * rectangle, texts (attribute, text, offset), arc ends and lines, bend
 * points and port links, sorted by identifier. */
std::vector<std::string> describe(Feuille *feuille);

/* Opens every box of the sheet and of the pages opened so, reading each
 * stored page. */
void open_boxes(Feuille *feuille);

/* Closes every open document without asking. */
void close_all_documents();

} // namespace lorvo_test

#endif
