/* The question layer as the results suites stand it in (it is not built
 * yet): questions registered by the test with the view that receives their
 * answers, the end of each answer recorded, and the question commands of
 * the dialogs' link taken without effect. */
#ifndef LORVO_TESTS_PROTOCOL_FAKE_RESULTS_QUESTIONS_H
#define LORVO_TESTS_PROTOCOL_FAKE_RESULTS_QUESTIONS_H

#include <string>
#include <vector>

struct Fenetre;

namespace lorvo_test {

struct ResultsQuestions {
    struct Question {
        std::string service;
        std::string label;
        Fenetre *vue = nullptr;
    };
    std::vector<Question> questions;
    std::vector<std::string> fins;      /* "service.question" per QuFR */
};
ResultsQuestions &results_questions();

} // namespace lorvo_test

#endif
