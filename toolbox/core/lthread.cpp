/* POSIX threads behind the Thread Manager's native layer. */
#include "toolbox/core/lthread.h"

#include <new>

// Forwards thread, mutex and condition variable calls to pthreads, keeping each mutex and
// condition variable in a heap struct that callers know only by pointer. Creation reports failure
// with 0 or null and disposal accepts null, while lock, unlock, wait and signal need a live object
// and pass on no error.
struct lthread_mutex {
    pthread_mutex_t m;
};

struct lthread_condvar {
    pthread_cond_t c;
};

bool lthread_supported()
{
    return true;
}

lthread_thread lthread_thread_new(lthread_start_routine start, void *argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return 0;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread = 0;
    const int err = pthread_create(&thread, &attributes, start, argument);
    pthread_attr_destroy(&attributes);
    // After a failed pthread_create the contents of thread are undefined, so 0 is answered
    // instead.
    return err == 0 ? thread : 0;
}

int lthread_thread_dispose(lthread_thread)
{
    return 0;
}

lthread_thread lthread_self()
{
    return pthread_self();
}

bool lthread_equal(lthread_thread a, lthread_thread b)
{
    return pthread_equal(a, b) != 0;
}

void lthread_exit()
{
    pthread_exit(nullptr);
}

lthread_mutex *lthread_mutex_new()
{
    auto *m = new (std::nothrow) lthread_mutex;
    // A mutex that failed to initialise must not be destroyed, so only its memory is freed.
    if (m && pthread_mutex_init(&m->m, nullptr) != 0) {
        delete m;
        return nullptr;
    }
    return m;
}

void lthread_mutex_lock(lthread_mutex *m)
{
    pthread_mutex_lock(&m->m);
}

void lthread_mutex_unlock(lthread_mutex *m)
{
    pthread_mutex_unlock(&m->m);
}

void lthread_mutex_dispose(lthread_mutex *m)
{
    if (!m)
        return;
    pthread_mutex_destroy(&m->m);
    delete m;
}

lthread_condvar *lthread_condvar_new()
{
    auto *c = new (std::nothrow) lthread_condvar;
    if (c && pthread_cond_init(&c->c, nullptr) != 0) {
        delete c;
        return nullptr;
    }
    return c;
}

void lthread_condvar_wait(lthread_condvar *c, lthread_mutex *m)
{
    // The caller must hold m, which is released while waiting and held again on return; wakeups
    // can be spurious, so the condition is tested in a loop.
    pthread_cond_wait(&c->c, &m->m);
}

void lthread_condvar_signal(lthread_condvar *c)
{
    pthread_cond_signal(&c->c);
}

void lthread_condvar_broadcast(lthread_condvar *c)
{
    pthread_cond_broadcast(&c->c);
}

void lthread_condvar_dispose(lthread_condvar *c)
{
    if (!c)
        return;
    pthread_cond_destroy(&c->c);
    delete c;
}
