/* Fuzz target over the data fork of a model file: every input is the data
 * fork of a file whose resources (formalism, window, a box's page) are
 * those of a saved two-level model, opened through the real model files,
 * its lines read through the real chain into the real model, then closed. */
#include "tests/integration/fuzz_harness.h"

#include "editor/model/fichier.h"
#include "editor/protocol/commande.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    lorvo_test::FuzzHarness &h = lorvo_test::FuzzHarness::get();
    static const std::string resources = [&h] {
        MContext c;
        Fichier *f = h.volume.new_model(&c);
        lorvo_test::send_lines(&c, {"CB(3:Box,3,-2)", "CD(3)", "CN(7:Place12,12)", "CD(0)"});
        FiModifSyntax(f);
        if (!f || !h.volume.save_as(f, "template"))
            std::abort();
        h.end_input();
        return h.volume.fork("template", true);
    }();
    /* Written through the File Manager, so that the volume's view of the
     * file is this input's at once, whatever it cached of the last one. */
    if (!h.volume.put_model("fuzzed", std::string(reinterpret_cast<const char *>(data), size), resources))
        std::abort();
    MContext c;
    h.volume.open_model(&c, "fuzzed");
    h.end_input();
    return 0;
}
