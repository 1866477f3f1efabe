/* The handlers of the question and result commands as the suites that run
 * the real dialogs' link stand them in, until those suites link the real
 * questions and results: each records its call with its arguments and takes
 * the line, unless the test asked it to refuse. */
#ifndef LORVO_TESTS_PROTOCOL_FAKE_QUESTIONS_H
#define LORVO_TESTS_PROTOCOL_FAKE_QUESTIONS_H

#include <string>
#include <vector>

namespace lorvo_test {

struct QuestionCalls {
    std::vector<std::string> calls;
    bool refuse = false;        /* every handler answers 0 */
};
QuestionCalls &question_calls();

} // namespace lorvo_test

#endif
