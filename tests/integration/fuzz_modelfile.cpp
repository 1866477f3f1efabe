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
    static const std::string side = [&h] {
        MContext c;
        Fichier *f = h.volume.new_model(&c);
        lorvo_test::send_lines(&c, {"CB(3:Box,3,-2)", "CD(3)", "CN(7:Place12,12)", "CD(0)"});
        FiModifSyntax(f);
        if (!f || !h.volume.save_as(f, "template"))
            std::abort();
        h.end_input();
        return lorvo_test::read_file(h.volume.path("%template"));
    }();
    lorvo_test::write_file(h.volume.path("%fuzzed"), side);
    lorvo_test::write_file(h.volume.path("fuzzed"), std::string(reinterpret_cast<const char *>(data), size));
    MContext c;
    h.volume.open_model(&c, "fuzzed");
    h.end_input();
    return 0;
}
