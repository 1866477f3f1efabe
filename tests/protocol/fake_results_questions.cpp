/* The results protocol (not built yet) as the questions' suite stands it
 * in: each handler of the result lines, and the closing of a question's
 * answers, records its call with its arguments in the same recorder as the
 * other suites' stand-ins of the handlers, and takes the line unless the
 * test asked it to refuse. The question handlers are the real ones. */
#include "tests/protocol/fake_questions.h"

#include "editor/protocol/qu_questions.h"

namespace lorvo_test {

QuestionCalls &question_calls()
{
    static QuestionCalls q;
    return q;
}

} // namespace lorvo_test

namespace {

std::string s(const char *texte, SInt32 longueur)
{
    if (!texte)
        return " -";
    return " " + std::string(texte, static_cast<std::size_t>(longueur));
}

std::string n(SInt32 valeur)
{
    return " " + std::to_string(valeur);
}

SInt16 appel(const std::string &ligne)
{
    lorvo_test::question_calls().calls.push_back(ligne);
    return lorvo_test::question_calls().refuse ? 0 : 1;
}

} // namespace

SInt16 CcCR(MContext *, SInt32 n1) { return appel("CcCR" + n(n1)); }
SInt16 CcDB(MContext *) { return appel("CcDB"); }
SInt16 CcDE(MContext *, const char *s1, SInt32 l1, SInt32 n1) { return appel("CcDE" + s(s1, l1) + n(n1)); }
SInt16 CcDR(MContext *) { return appel("CcDR"); }
SInt16 CcFB(MContext *) { return appel("CcFB"); }
SInt16 CcFE(MContext *) { return appel("CcFE"); }
SInt16 CcFR(MContext *, SInt32 n1) { return appel("CcFR" + n(n1)); }
SInt16 CcMT(MContext *, SInt32 n1, const char *s1, SInt32 l1, SInt32 n2, SInt32 n3)
{
    return appel("CcMT" + n(n1) + s(s1, l1) + n(n2) + n(n3));
}
SInt16 CcME(MContext *, SInt32 n1, SInt32 n2, SInt32 n3, SInt32 n4)
{
    return appel("CcME" + n(n1) + n(n2) + n(n3) + n(n4));
}
SInt16 CcRM(MContext *, SInt32 n1) { return appel("CcRM" + n(n1)); }
SInt16 CcRO(MContext *, SInt32 n1, SInt32 n2, SInt32 n3) { return appel("CcRO" + n(n1) + n(n2) + n(n3)); }
SInt16 CcRQ(MContext *, const char *s1, SInt32 l1, const char *s2, SInt32 l2, SInt32 n1)
{
    return appel("CcRQ" + s(s1, l1) + s(s2, l2) + n(n1));
}
SInt16 CcRT(MContext *, const char *s1, SInt32 l1) { return appel("CcRT" + s(s1, l1)); }
SInt16 CcTR(MContext *, const char *s1, SInt32 l1) { return appel("CcTR" + s(s1, l1)); }

void ReTQ(MContext *, ConstStr255Param service, ConstStr255Param question, SInt16 etat)
{
    (void)appel("ReTQ " + std::string(reinterpret_cast<const char *>(service + 1), service[0]) + " " +
                std::string(reinterpret_cast<const char *>(question + 1), question[0]) + n(etat));
}
