/* Fakes of neighbours that answer the same every time: a constant, or
 * nothing at all; or that a test does not expect to be called at all. */
#ifndef LORVO_TESTS_MODEL_FAKE_MACROS_H
#define LORVO_TESTS_MODEL_FAKE_MACROS_H

#define LG_EMPTY(ret, name, value, ...) \
    ret name(__VA_ARGS__)               \
    {                                   \
        return value;                   \
    }
#define LG_NOTHING(name, ...) \
    void name(__VA_ARGS__)    \
    {                         \
    }

/* A call the test does not expect: a failure of the test, and a zero. */
#define LG_NEVER(ret, name, ...)                    \
    ret name(__VA_ARGS__)                           \
    {                                               \
        ADD_FAILURE() << #name " was not expected"; \
        return ret();                               \
    }

#endif
