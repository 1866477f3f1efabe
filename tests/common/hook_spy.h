/* Spies on the slots of the editor's hooks (editor/model/hooks.h). Each
 * module fills its slots as the program is loaded; a suite's spies go in
 * when its tests start, keep what each slot held, and pass every call on
 * to it. */
#ifndef LORVO_TESTS_COMMON_HOOK_SPY_H
#define LORVO_TESTS_COMMON_HOOK_SPY_H

#include <gtest/gtest.h>

namespace lorvo_test {

/* Puts spy in slot, once: the slot's procedure until then is kept in
 * passed_on. */
template <typename R, typename... P>
void spy_on(R (*&slot)(P...), R (*spy)(P...), R (*&passed_on)(P...))
{
    if (slot == spy)
        return;
    passed_on = slot;
    slot = spy;
}

/* The call passed on to the procedure a spy took the place of; an empty
 * slot answers 0, as the editor's own call does. */
template <typename R, typename... P, typename... A>
R pass_on(R (*passed_on)(P...), A... a)
{
    if (passed_on)
        return passed_on(a...);
    return R();
}

/* Runs install when the tests start, after every module filled its slots;
 * for a namespace-scope constant of the spies' file. */
inline bool install_when_tests_start(void (*install)())
{
    class Install : public ::testing::Environment {
    public:
        explicit Install(void (*install)()) : install_(install) {}
        void SetUp() override { install_(); }

    private:
        void (*install_)();
    };
    ::testing::AddGlobalTestEnvironment(new Install(install));
    return true;
}

} // namespace lorvo_test

#endif
