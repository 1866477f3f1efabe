/*
 * Command handlers that do no work: each turns its arguments into one line of text, keyword first,
 * and appends it to a shared record. Two small formatters write strings and numbers with a leading
 * space, and a common function stores the line and picks the answer. A test sets refuse beforehand
 * if it wants refusals, then compares the lines in order.
 */
#include "tests/protocol/fake_questions.h"

#include "editor/protocol/questions.h"

namespace lorvo_test {

// The record is created on first use, so it is ready even if called during another module's static
// initialisation. It lasts for the whole process, so a test must clear what an earlier one left.
QuestionCalls &question_calls()
{
    static QuestionCalls q;
    return q;
}

} // namespace lorvo_test

namespace {

/* Each argument after the name, as " text" (or " -" for an absent string)
 * and " number". */
std::string s(const char *texte, SInt32 longueur)
{
    // Null and empty stay distinguishable: null gives a space and a dash, while an empty string
    // gives the space alone.
    if (!texte)
        return " -";
    // The length decides where the text ends, not a zero byte, since a string may be a slice of a
    // longer command line.
    return " " + std::string(texte, static_cast<std::size_t>(longueur));
}

std::string n(SInt32 valeur)
{
    return " " + std::to_string(valeur);
}

SInt16 appel(MContext *c, const std::string &ligne)
{
    (void)c;
    // The line is stored before the answer is chosen, so refused calls are recorded too.
    lorvo_test::question_calls().calls.push_back(ligne);
    return lorvo_test::question_calls().refuse ? 0 : 1;
}

} // namespace

SInt16 CcAQ(MContext *c, const char *s1, SInt32 l1, const char *s2, SInt32 l2, SInt32 n1, SInt32 n2, SInt32 n3, SInt32 n4, SInt32 n5, const char *s3, SInt32 l3, SInt32 n6)
{
    return appel(c, std::string("CcAQ") + s(s1, l1) + s(s2, l2) + n(n1) + n(n2) + n(n3) + n(n4) + n(n5) + s(s3, l3) + n(n6));
}

// For the string ab of length 2 and the numbers 3 and 0 the line is CcCQ ab 3 0; the length itself
// is not written.
SInt16 CcCQ(MContext *c, const char *s1, SInt32 l1, SInt32 n1, SInt32 n2)
{
    return appel(c, std::string("CcCQ") + s(s1, l1) + n(n1) + n(n2));
}

SInt16 CcCR(MContext *c, SInt32 n1)
{
    return appel(c, std::string("CcCR") + n(n1));
}

SInt16 CcDB(MContext *c)
{
    // With no arguments the line is the bare keyword, without a trailing space.
    return appel(c, std::string("CcDB") + "");
}

SInt16 CcDE(MContext *c, const char *s1, SInt32 l1, SInt32 n1)
{
    return appel(c, std::string("CcDE") + s(s1, l1) + n(n1));
}

SInt16 CcDQ(MContext *c)
{
    return appel(c, std::string("CcDQ") + "");
}

SInt16 CcDR(MContext *c)
{
    return appel(c, std::string("CcDR") + "");
}

SInt16 CcEQ(MContext *c, const char *s1, SInt32 l1)
{
    return appel(c, std::string("CcEQ") + s(s1, l1));
}

SInt16 CcFB(MContext *c)
{
    return appel(c, std::string("CcFB") + "");
}

SInt16 CcFE(MContext *c)
{
    return appel(c, std::string("CcFE") + "");
}

SInt16 CcFQ(MContext *c)
{
    return appel(c, std::string("CcFQ") + "");
}

SInt16 CcFR(MContext *c, SInt32 n1)
{
    return appel(c, std::string("CcFR") + n(n1));
}

SInt16 CcHQ(MContext *c, const char *s1, SInt32 l1, const char *s2, SInt32 l2)
{
    return appel(c, std::string("CcHQ") + s(s1, l1) + s(s2, l2));
}

// Here the number precedes the string, and the line keeps that order.
SInt16 CcMT(MContext *c, SInt32 n1, const char *s1, SInt32 l1, SInt32 n2, SInt32 n3)
{
    return appel(c, std::string("CcMT") + n(n1) + s(s1, l1) + n(n2) + n(n3));
}

SInt16 CcME(MContext *c, SInt32 n1, SInt32 n2, SInt32 n3, SInt32 n4)
{
    return appel(c, std::string("CcME") + n(n1) + n(n2) + n(n3) + n(n4));
}

SInt16 CcRM(MContext *c, SInt32 n1)
{
    return appel(c, std::string("CcRM") + n(n1));
}

SInt16 CcRO(MContext *c, SInt32 n1, SInt32 n2, SInt32 n3)
{
    return appel(c, std::string("CcRO") + n(n1) + n(n2) + n(n3));
}

SInt16 CcRQ(MContext *c, const char *s1, SInt32 l1, const char *s2, SInt32 l2, SInt32 n1)
{
    return appel(c, std::string("CcRQ") + s(s1, l1) + s(s2, l2) + n(n1));
}

SInt16 CcRT(MContext *c, const char *s1, SInt32 l1)
{
    return appel(c, std::string("CcRT") + s(s1, l1));
}

SInt16 CcSQ(MContext *c, const char *s1, SInt32 l1)
{
    return appel(c, std::string("CcSQ") + s(s1, l1));
}

// An absent last string still leaves its mark: a, b, 1 and null give CcTQ a b 1 -.
SInt16 CcTQ(MContext *c, const char *s1, SInt32 l1, const char *s2, SInt32 l2, SInt32 n1, const char *s3, SInt32 l3)
{
    return appel(c, std::string("CcTQ") + s(s1, l1) + s(s2, l2) + n(n1) + s(s3, l3));
}

SInt16 CcTR(MContext *c, const char *s1, SInt32 l1)
{
    return appel(c, std::string("CcTR") + s(s1, l1));
}

SInt16 CcVQ(MContext *c, const char *s1, SInt32 l1)
{
    return appel(c, std::string("CcVQ") + s(s1, l1));
}
