/* Fuzz target over the reception chain with the whole model behind it:
 * every input is cut into lines at each LF and sent, as the platform would,
 * to a new document of the fixture formalism; the model is then asked for
 * (DF), saved, reopened with its pages, and closed. Model, formalism
 * definition, esthetics, positions, pages and files are the real modules.
 *
 * CI replays the corpus with the sanitizer build; a build configured with
 * LORVO_LIBFUZZER=ON runs it under libFuzzer with the libraries instrumented. */
#include "tests/integration/fuzz_harness.h"

#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/objet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::intptr_t ouvrir(void *d, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                     std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet boite = static_cast<Objet>(d);
    HiOpenObject(boite, 1);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    lorvo_test::FuzzHarness &h = lorvo_test::FuzzHarness::get();
    std::vector<std::string> lignes;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; i++)
        if (i == size || data[i] == '\n') {
            lignes.emplace_back(reinterpret_cast<const char *>(data) + start, i - start);
            start = i + 1;
        }
    MContext c;
    Fichier *fichier = h.volume.new_model(&c);
    if (fichier) {
        lorvo_test::send_lines(&c, lignes);
        lorvo_test::send_lines(&c, {"DF()", "DF(0,0,3)"});
        for (int pass = 0; pass < 1000 && !CaFini(); pass++)
            CmVideFile();
        DaFinLecture();
        FiModifSyntax(fichier);
        if (h.volume.save_as(fichier, "fuzzed")) {
            h.end_input();
            MContext r;
            if (Fichier *relu = h.volume.open_model(&r, "fuzzed"))
                FeScanObjects(FiGetMainPage(relu), kFeMasqueBoites, ouvrir);
        }
    }
    h.end_input();
    return 0;
}
