/* The composition root's steps. Start-up and shut-down bring the managers
 * up and put them away by a fixed list of named steps; each is taken
 * through one hook, so that a program can see the order in which they come
 * (or do something of its own around one of them) without standing in for
 * the managers' functions themselves. */
#ifndef LORVO_STARTUP_STEPS_H
#define LORVO_STARTUP_STEPS_H

#include <mac/MacTypes.h>

struct lg_darudivo_init_block;
struct LaunchParamBlockRec;

/* What the steps read and answer: the program's arguments and start-up
 * block while it starts, the launch's block and its result. */
struct lg_startup_context {
    int argc;
    char **argv;
    const lg_darudivo_init_block *block;
    LaunchParamBlockRec *launch;
    OSErr launched;
};

/* One step: its name (the function it calls, where it calls one) and what
 * it does. */
struct lg_startup_step {
    const char *name;
    void (*run)(lg_startup_context &context);
};

/* Takes every step of start-up and shut-down, in their order, and runs
 * it (step.run(context)). Empty: each step simply runs. Set before the
 * first step (lg_darudivo_pre_init's) to see them all. */
using lg_startup_step_runner = void (*)(const lg_startup_step &step, lg_startup_context &context);
extern lg_startup_step_runner lg_startup_step_hook;

#endif
