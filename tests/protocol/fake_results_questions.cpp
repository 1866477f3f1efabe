#include "tests/protocol/fake_results_questions.h"

#include "editor/protocol/questions.h"
#include "editor/protocol/re_resultats.h"

#include <cstdint>

namespace lorvo_test {

ResultsQuestions &results_questions()
{
    static ResultsQuestions q;
    return q;
}

} // namespace lorvo_test

namespace {

std::string texte(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

} // namespace

/* The handle of a registered question is its index plus one: nothing reads
 * through it but the functions below. */
Handle QuChercheQuestion(ConstStr255Param service, ConstStr255Param question)
{
    const auto &qs = lorvo_test::results_questions().questions;
    for (std::size_t i = 0; i < qs.size(); ++i)
        if (qs[i].service == texte(service) && qs[i].label == texte(question))
            return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(i + 1));
    return nullptr;
}

Fenetre *QuGetFenetreResultat(Handle question)
{
    const auto &qs = lorvo_test::results_questions().questions;
    const std::size_t i = reinterpret_cast<std::uintptr_t>(question);
    return i >= 1 && i <= qs.size() ? qs[i - 1].vue : nullptr;
}

void QuFR(ConstStr255Param service, ConstStr255Param question)
{
    lorvo_test::results_questions().fins.push_back(texte(service) + "." + texte(question));
}

SInt16 CcAQ(MContext *, const char *, SInt32, const char *, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32,
            const char *, SInt32, SInt32)
{
    return 1;
}
SInt16 CcCQ(MContext *, const char *, SInt32, SInt32, SInt32) { return 1; }
SInt16 CcDQ(MContext *) { return 1; }
SInt16 CcEQ(MContext *, const char *, SInt32) { return 1; }
SInt16 CcFQ(MContext *) { return 1; }
SInt16 CcHQ(MContext *, const char *, SInt32, const char *, SInt32) { return 1; }
SInt16 CcSQ(MContext *, const char *, SInt32) { return 1; }
SInt16 CcTQ(MContext *, const char *, SInt32, const char *, SInt32, SInt32, const char *, SInt32) { return 1; }
SInt16 CcVQ(MContext *, const char *, SInt32) { return 1; }
