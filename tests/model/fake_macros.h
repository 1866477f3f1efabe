/* Fakes of neighbours that answer the same every time: a constant, or
 * nothing at all. */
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

#endif
