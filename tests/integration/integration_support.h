/* Shared by the whole-model suites and fuzz targets: the whole editor
 * started on the display as the program starts it, a Unix volume with the
 * preferences folder holding the formalism file, documents opened from it
 * through the real model files into their graph windows, lines sent
 * through the real chain, and a description of a sheet object by object to
 * compare two models. */
#ifndef LORVO_TESTS_INTEGRATION_INTEGRATION_SUPPORT_H
#define LORVO_TESTS_INTEGRATION_INTEGRATION_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/model/formalism_test_support.h"
#include "tests/model/model_start.h"
#include "tests/model/model_test_support.h"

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

/* A volume of its own under a temporary directory, mounted into the
 * running emulation, and the editor's preferences opened as the program's
 * start opens them: the process's Preferences folder holds the "Lorvo
 * Prefs" file and the formalism file "petri" made of the formalism lines
 * and the main view's line. The folder is also seen as "prefs" on the
 * volume, for readers of the host's paths. */
class WholeVolume {
public:
    /* False (with a message) when the volume could not be set up. */
    bool start(const std::vector<std::string> &formalism);
    void stop();
    /* Every document and the preferences closed and the volume let go,
     * its folder kept; and the same folder mounted again, as a new run of
     * the program finds it (false, with a message, when that failed). */
    void unmount();
    bool mount();
    std::string path(const std::string &name) const { return vol_ + "/" + name; }
    const std::string &folder() const { return vol_; }
    FSSpec spec(const std::string &name) const;
    /* The Preferences folder the editor found. */
    SInt16 prefs_vrefnum() const { return pref_vrefnum_; }
    SInt32 prefs_dirid() const { return pref_dirid_; }
    /* A new model from the formalism file, its document in the open list. */
    Fichier *new_model(MContext *contexte);
    /* A model file of the volume opened into a fresh context. */
    Fichier *open_model(MContext *contexte, const std::string &name);
    /* Saves the document under the name (the save dialog answers it). */
    bool save_as(Fichier *fichier, const std::string &name);
    /* A model file of the volume, made with the model's type when missing,
     * its two forks written whole through the File Manager (so that the
     * volume's view of the file is the new one at once); false, with a
     * failure, when that failed. */
    bool put_model(const std::string &name, const std::string &data, const std::string &resources);
    /* One fork of a file of the volume read through the File Manager;
     * empty when it could not be read. */
    std::string fork(const std::string &name, bool resource) const;

private:
    std::unique_ptr<TempDir> dir_;
    std::string vol_;
    SInt16 vrefnum_ = 0;
    SInt16 pref_vrefnum_ = 0;
    SInt32 pref_dirid_ = 0;
};

/* The X application started on the fixture's display and the Toolbox
 * over it (once per process), the editor's modules started as the program
 * starts them. Alerts are noted (take_alerts) instead of holding the test
 * in their loop. False, with a failure, when the display is not there. */
bool start_editor();
/* Whether start_editor ran in this process. */
bool editor_started();
/* What start_editor started for one test, ended. */
void end_editor();

/* The fixture of the whole-model suites: the model suites' console, the
 * editor started on the display, and a volume of its own started. */
class WholeVolumeTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /* Error messages of the console since the last take, without "### ". */
    std::vector<std::string> take_errors() { return errors_of(take_messages()); }
    /* False for a test whose every use of the editor is in child processes
     * of its own: this process then starts the emulation's files and
     * resources only, so that each child opens its own connection to the
     * display (start_editor, then the volume's mount). */
    virtual bool editor_here() const { return true; }

    WholeVolume volume_;
};

/* A model file as bytes: its data fork and each resource of its side
 * file, read without the volume code. */
struct Stored {
    std::string data;
    std::map<std::pair<std::string, int>, std::string> resources;
};
Stored stored(const WholeVolume &v, const std::string &name);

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

/* Closes every open document; the close question of a changed one is
 * answered Don't Save. */
void close_all_documents();
/* How many close questions were answered since the last call. */
int take_close_questions();

} // namespace lorvo_test

#endif
