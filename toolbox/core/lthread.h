/* The thin native layer under the Thread Manager: thread creation and
 * identity, mutexes and condition variables over POSIX threads. */
#ifndef LORVO_CORE_LTHREAD_H
#define LORVO_CORE_LTHREAD_H

#include <pthread.h>

typedef pthread_t lthread_thread;
struct lthread_mutex;
struct lthread_condvar;

typedef void *(*lthread_start_routine)(void *argument);

/* Native threads are always there. */
bool lthread_supported();
/* Starts a detached native thread on the routine; 0 when it cannot be
 * started (the caller reports it). */
lthread_thread lthread_thread_new(lthread_start_routine start, void *argument);
/* A native thread is never reclaimed by hand: it is detached. */
int lthread_thread_dispose(lthread_thread thread);
lthread_thread lthread_self();
bool lthread_equal(lthread_thread a, lthread_thread b);
/* Ends the calling native thread. */
[[noreturn]] void lthread_exit();

/* nil when it cannot be made. */
lthread_mutex *lthread_mutex_new();
void lthread_mutex_lock(lthread_mutex *m);
void lthread_mutex_unlock(lthread_mutex *m);
/* A nil mutex: nothing. */
void lthread_mutex_dispose(lthread_mutex *m);

lthread_condvar *lthread_condvar_new();
void lthread_condvar_wait(lthread_condvar *c, lthread_mutex *m);
void lthread_condvar_signal(lthread_condvar *c);
void lthread_condvar_broadcast(lthread_condvar *c);
void lthread_condvar_dispose(lthread_condvar *c);

#endif
