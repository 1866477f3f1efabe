/* What a project asks of its question trees: the menus leave and come back
 * with the project, the questions close when the session goes, and the
 * trees go with the model. Kept apart from the rest of the questions so
 * that the model's suites may stand their own versions in. */
#include "editor/protocol/qu_questions.h"

#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/pstring.h"
#include "editor/shell/shell.h"

#include <mac/Menus.h>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void quFree(Liste *questions);
static void quResetQuestions(Liste *questions);

namespace {

std::vector<ConfArbreQuesH> records(Liste *liste)
{
    return ListeCopieDe<ConfArbreQuesH>(liste);
}

} // namespace

Handle QuGetQuestionEnCours(Liste *questions)
{
    for (ConfArbreQuesH r : records(questions))
        if ((*r)->enCours)
            return reinterpret_cast<Handle>((*r)->enCours);
    return nullptr;
}

static void quFree(Liste *questions)
{
    if (!questions) {
        TxPutErrorMessage("Qu ErrorQuestionEnCours:hTeteQuestions==NULL");
        return;
    }
    for (ConfArbreQuesH r : records(questions))
        QuFreeOne(r, questions);
}

void QuDisconnect(Liste *questions)
{
    if (!questions) {
        TxPutErrorMessage("Qu ErrorQuestionEnCours:hTeteQuestions==NULL");
        return;
    }
    for (ConfArbreQuesH r : records(questions))
        QuDisconnectOne(r);
}

static void quResetQuestions(Liste *questions)
{
    if (!questions) {
        TxPutErrorMessage("QuResetQuestions:hTeteQuestions==NULL");
        return;
    }
    for (ConfArbreQuesH r : records(questions))
        if (QuTestAndReset(r))
            QuResetArbre((*r)->arbre);
    QuEtat().repetition = 0;
}

void QuDesactive(Liste *questions)
{
    if (!questions) {
        TxPutErrorMessage("Qu Desactive:hTeteQuestions==NULL");
        return;
    }
    for (ConfArbreQuesH r : records(questions)) {
        MenuHandle m = QuGetMenu(QuDe((*r)->arbre));
        if (!m)
            continue;
        SqSetMenuRfCon(m, 0);
        SqRmveMenu(m);
    }
}

void QuActive(Liste *questions)
{
    if (!questions) {
        TxPutErrorMessage("Qu Active:hTeteQuestions==NULL");
        return;
    }
    for (ConfArbreQuesH r : records(questions)) {
        MenuHandle m = QuGetMenu(QuDe((*r)->arbre));
        if (!m)
            continue;
        SqAddMenu(m, &QuCalculMenu, &QuDoMenu, nullptr);
        SqSetMenuRfCon(m, reinterpret_cast<std::intptr_t>((*r)->arbre));
    }
}

void QuErrorQuestionEnCours(MContext *contexte, Liste *questions)
{
    if (!questions) {
        TxPutErrorMessage("Qu ErrorQuestionEnCours:hTeteQuestions==NULL");
        return;
    }
    QuEtatModule &e = QuEtat();
    if (!e.rqService[0]) {
        TxPutErrorMessage("Qu ErrorQuestionEnCours:no RQ");
        return;
    }
    Str255 service, question;
    StrPCpy(service, e.rqService);
    StrPCpy(question, e.rqQuestion);
    (void)CcTQ(contexte, reinterpret_cast<const char *>(service + 1), service[0],
               reinterpret_cast<const char *>(question + 1), question[0], kQuEtatErrone, nullptr, 0);
    (void)CcFR(contexte, 1);
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.QuFree = quFree;
    h.QuResetQuestions = quResetQuestions;
});

} // namespace
