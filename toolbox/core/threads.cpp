/* The Thread Manager over native threads.
 *
 * Only the holder of its baton runs Mac code: a yield releases the chosen
 * thread's baton and then waits on its own. The thread lists may be touched
 * from any native thread in the short moment when a yielding thread has let
 * the next one go but has not yet blocked, so they carry their own locks.
 *
 * A baton belongs to the native thread that waits on it. When a thread is
 * disposed by another one, its native thread is blocked on its baton (or on
 * its way to it): the baton is marked destroyed, and that native thread
 * frees it and ends. Nobody ever waits on a baton that is gone. */
#include "toolbox/core/threads.h"

#include <mac/Events.h>
#include <mac/Gestalt.h>

#include "toolbox/core/base.h"
#include "toolbox/core/host.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/startup.h"

#include <new>

struct lg_thread_baton {
    lthread_mutex *mutex;
    lthread_condvar *cond;
    bool available;
    bool destroyed;
    bool owned; /* a native thread of its own waits on it or runs with it */
    lthread_thread owner;
};

namespace {

constexpr ThreadID kUnassignedID = 0xFFFFFFFFu;
constexpr OSType kThreadsSelector = 0x74686473; /* 'thds' */

/* ---- Batons: binary semaphores ------------------------------------------- */

void baton_free(lg_thread_baton *b)
{
    lthread_condvar_dispose(b->cond);
    lthread_mutex_dispose(b->mutex);
    delete b;
}

lg_thread_baton *baton_new()
{
    auto *b = new (std::nothrow) lg_thread_baton{};
    if (!b)
        return nullptr;
    b->mutex = lthread_mutex_new();
    b->cond = lthread_condvar_new();
    if (!b->mutex || !b->cond) {
        baton_free(b);
        return nullptr;
    }
    b->available = true;
    return b;
}

/* Blocks until the baton is released. A baton destroyed meanwhile is freed
 * here and its native thread ends. */
void baton_take(lg_thread_baton *b)
{
    lthread_mutex_lock(b->mutex);
    while (!b->available && !b->destroyed)
        lthread_condvar_wait(b->cond, b->mutex);
    if (b->destroyed) {
        lthread_mutex_unlock(b->mutex);
        baton_free(b);
        lthread_exit();
    }
    b->available = false;
    lthread_mutex_unlock(b->mutex);
}

void baton_release(lg_thread_baton *b)
{
    lthread_mutex_lock(b->mutex);
    b->available = true;
    lthread_condvar_signal(b->cond);
    lthread_mutex_unlock(b->mutex);
}

/* Ends a baton: freed at once when no other native thread can be waiting on
 * it, else left to its owner, which frees it and ends. */
void baton_retire(lg_thread_baton *b)
{
    if (!b)
        return;
    lthread_mutex_lock(b->mutex);
    if (!b->owned || lthread_equal(b->owner, lthread_self())) {
        lthread_mutex_unlock(b->mutex);
        baton_free(b);
        return;
    }
    b->destroyed = true;
    lthread_condvar_broadcast(b->cond);
    lthread_mutex_unlock(b->mutex);
}

/* ---- Reader/writer locks and the two lists ------------------------------- */

struct RwLock {
    SInt16 readers;
    SInt16 writer;
    lthread_mutex *mutex;
    lthread_condvar *cond;
};

void rw_read_lock(RwLock &l)
{
    lthread_mutex_lock(l.mutex);
    while (l.writer)
        lthread_condvar_wait(l.cond, l.mutex);
    l.readers++;
    lthread_mutex_unlock(l.mutex);
}

int rw_read_unlock(RwLock &l)
{
    lthread_mutex_lock(l.mutex);
    int result = 0;
    if (l.readers == 0)
        result = -1;
    else if (--l.readers == 0)
        lthread_condvar_signal(l.cond);
    lthread_mutex_unlock(l.mutex);
    return result;
}

void rw_write_lock(RwLock &l)
{
    lthread_mutex_lock(l.mutex);
    while (l.readers || l.writer)
        lthread_condvar_wait(l.cond, l.mutex);
    l.writer = 1;
    lthread_mutex_unlock(l.mutex);
}

int rw_write_unlock(RwLock &l)
{
    lthread_mutex_lock(l.mutex);
    int result = 0;
    if (!l.writer)
        result = -1;
    l.writer = 0;
    lthread_condvar_broadcast(l.cond);
    lthread_mutex_unlock(l.mutex);
    return result;
}

struct Node {
    lg_thread_record *record;
    Node *next;
};

struct ThreadList {
    Node *head;
    Node *tail;
    RwLock lock;
};

struct ReadLocked {
    explicit ReadLocked(ThreadList &l) : list(l) { rw_read_lock(list.lock); }
    ~ReadLocked() { rw_read_unlock(list.lock); }
    ThreadList &list;
};

struct WriteLocked {
    explicit WriteLocked(ThreadList &l) : list(l) { rw_write_lock(list.lock); }
    ~WriteLocked() { rw_write_unlock(list.lock); }
    ThreadList &list;
};

ThreadList all_threads;
ThreadList ready_queue;

/* ---- Globals --------------------------------------------------------------- */

ThreadID next_id = kLgMainThreadID;
UInt32 task_word = kLgThreadTaskWord;
ThreadSchedulerUPP scheduler;
bool in_scheduler;
int switchers_running;
DebuggerNewThreadUPP debugger_new_thread;
DebuggerDisposeThreadUPP debugger_dispose_thread;
DebuggerThreadSchedulerUPP debugger_scheduler;

bool list_contains(ThreadList &l, const lg_thread_record *r)
{
    for (Node *n = l.head; n; n = n->next)
        if (n->record == r)
            return true;
    return false;
}

/* Appends a record that is not on the list yet; a record without an ID gets
 * the next one. False when the node cannot be had. */
bool list_append(ThreadList &l, lg_thread_record *r)
{
    WriteLocked locked(l);
    if (list_contains(l, r))
        return true;
    auto *n = new (std::nothrow) Node{r, nullptr};
    if (!n)
        return false;
    if (r->id == kUnassignedID)
        r->id = next_id++;
    if (l.tail)
        l.tail->next = n;
    else
        l.head = n;
    l.tail = n;
    return true;
}

/* By the record rather than by its ID: free pool records share ID 0. */
void list_remove(ThreadList &l, const lg_thread_record *r)
{
    WriteLocked locked(l);
    Node *previous = nullptr;
    for (Node *n = l.head; n; previous = n, n = n->next) {
        if (n->record != r)
            continue;
        (previous ? previous->next : l.head) = n->next;
        if (l.tail == n)
            l.tail = previous;
        delete n;
        return;
    }
}

template <typename P>
lg_thread_record *list_find(ThreadList &l, P predicate)
{
    ReadLocked locked(l);
    for (Node *n = l.head; n; n = n->next)
        if (predicate(n->record))
            return n->record;
    return nullptr;
}

int list_count(ThreadList &l)
{
    ReadLocked locked(l);
    int count = 0;
    for (Node *n = l.head; n; n = n->next)
        count++;
    return count;
}

lg_thread_record *find_live(ThreadID id)
{
    return list_find(all_threads, [id](const lg_thread_record *r) { return r->in_use && r->id == id; });
}

lg_thread_record *find_ready(ThreadID id)
{
    return list_find(ready_queue, [id](const lg_thread_record *r) { return r->id == id; });
}

lg_thread_record *current_record()
{
    const lthread_thread self = lthread_self();
    return list_find(all_threads,
                     [self](const lg_thread_record *r) { return r->in_use && lthread_equal(r->native, self); });
}

lg_thread_record *last_free_record()
{
    ReadLocked locked(all_threads);
    lg_thread_record *found = nullptr;
    for (Node *n = all_threads.head; n; n = n->next)
        if (!n->record->in_use)
            found = n->record;
    return found;
}

int count_free(Size stack_size)
{
    ReadLocked locked(all_threads);
    int count = 0;
    for (Node *n = all_threads.head; n; n = n->next)
        if (!n->record->in_use && (stack_size == -1 || n->record->stack_size == stack_size))
            count++;
    return count;
}

void list_init(ThreadList &l)
{
    if (!l.lock.mutex)
        l.lock.mutex = lthread_mutex_new();
    if (!l.lock.cond)
        l.lock.cond = lthread_condvar_new();
    if (!l.lock.mutex || !l.lock.cond)
        lg_error("Thread Manager: no lock for the thread lists");
    l.lock.readers = 0;
    l.lock.writer = 0;
}

/* Every procedure the program hands over is called through the check. */
template <typename F>
F checked(F f)
{
    return reinterpret_cast<F>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(f)));
}

Size normal_stack_size(Size size)
{
    return size < 1 ? kLgDefaultThreadStackSize : size;
}

/* The record's fields as a free pool record of that stack size has them. */
void clear_record(lg_thread_record *r, Size stack_size)
{
    lg_thread_baton *baton = r->baton;
    *r = lg_thread_record{};
    r->stack_size = stack_size;
    r->baton = baton;
}

OSErr gestalt_threads(OSType selector, std::intptr_t *response)
{
    if (selector != kThreadsSelector)
        return gestaltUnknownErr;
    if (!response)
        return paramErr;
    *response = 5;
    return noErr;
}

/* Ends the Mac threads of an earlier start and frees every record. */
void forget_all_threads()
{
    rw_write_lock(ready_queue.lock);
    for (Node *n = ready_queue.head; n;) {
        Node *next = n->next;
        delete n;
        n = next;
    }
    ready_queue.head = ready_queue.tail = nullptr;
    rw_write_unlock(ready_queue.lock);

    rw_write_lock(all_threads.lock);
    Node *n = all_threads.head;
    all_threads.head = all_threads.tail = nullptr;
    rw_write_unlock(all_threads.lock);
    while (n) {
        Node *next = n->next;
        baton_retire(n->record->baton);
        lg_memory_disposeptr(reinterpret_cast<Ptr>(n->record));
        delete n;
        n = next;
    }
}

/* ---- The native start routine ------------------------------------------- */

struct StartBlock {
    lg_thread_record *record;
    lg_thread_baton *baton;
};

void *thread_wrapper(void *argument)
{
    /* The record is read only once the thread holds its baton: until then
     * it may be disposed, and the baton ends this thread. */
    auto *start = static_cast<StartBlock *>(argument);
    lg_thread_record *r = start->record;
    lg_thread_baton *baton = start->baton;
    delete start;
    baton_take(baton);
    void *result = nullptr;
    if (r->entry)
        result = checked(r->entry)(r->parameter);
    if (r->result)
        *r->result = result;
    lg_thread_disposethread(r->id, result, false);
    return nullptr; /* not reached: disposing itself ends the thread */
}

bool os_event_waiting()
{
    EventRecord record;
    return lg_host().os_event_avail(osMask, &record) == 0;
}

/* Lets a scheduler replace the choice with another ready thread. */
lg_thread_record *ask_scheduler(ThreadSchedulerProcPtr procedure, const lg_thread_record *current,
                                lg_thread_record *chosen)
{
    if (!procedure)
        return chosen;
    SchedulerInfoRec info{sizeof(SchedulerInfoRec), current ? current->id : 0, chosen->id, 0};
    in_scheduler = true;
    const ThreadID answer = checked(procedure)(&info);
    in_scheduler = false;
    if (answer != kNoThreadID && answer != chosen->id)
        if (lg_thread_record *other = find_ready(answer))
            return other;
    return chosen;
}

void call_switcher(lg_thread_record *r, ThreadSwitchUPP switcher)
{
    if (!switcher)
        return;
    r->switching = 1;
    switchers_running++;
    checked(switcher)(r->id, r->switcher_parameter);
    switchers_running--;
    r->switching = 0;
}

} // namespace

/* ---- Start-up ------------------------------------------------------------- */

void lg_thread_init()
{
    NewGestalt(kThreadsSelector, &gestalt_threads);
    list_init(all_threads);
    list_init(ready_queue);
    forget_all_threads();
    next_id = kLgMainThreadID;
    task_word = kLgThreadTaskWord;
    scheduler = nullptr;
    in_scheduler = false;
    switchers_running = 0;
    debugger_new_thread = nullptr;
    debugger_dispose_thread = nullptr;
    debugger_scheduler = nullptr;

    auto *main = reinterpret_cast<lg_thread_record *>(lg_memory_newptrclear(sizeof(lg_thread_record)));
    lg_thread_baton *baton = main ? baton_new() : nullptr;
    if (main)
        main->id = kUnassignedID; /* the list gives it 100 */
    if (!main || !baton || !list_append(all_threads, main)) {
        lg_warning("Thread Manager: no record for the main thread");
        if (baton)
            baton_free(baton);
        if (main)
            lg_memory_disposeptr(reinterpret_cast<Ptr>(main));
        return;
    }
    main->in_use = 1;
    main->native = lthread_self();
    baton->owned = true;
    baton->owner = main->native;
    main->baton = baton;
    baton_take(baton);
}

int lg_thread_count_all()
{
    return list_count(all_threads);
}

int lg_thread_count_ready()
{
    return list_count(ready_queue);
}

/* ---- Creation and disposal ------------------------------------------------ */

namespace {

/* Undoes a creation that failed half-way: a pool record goes back to the
 * pool as it was, a new record is freed. A native thread already started
 * ends on its baton. */
void unmake_record(lg_thread_record *r, bool premade, const lg_thread_record &pool_copy, bool started)
{
    lg_thread_baton *baton = r->baton;
    if (premade) {
        if (started) {
            baton_retire(baton);
            baton = baton_new();
            if (!baton) {
                list_remove(all_threads, r);
                lg_memory_disposeptr(reinterpret_cast<Ptr>(r));
                return;
            }
        } else {
            baton_release(baton);
        }
        *r = pool_copy;
        r->baton = baton;
        return;
    }
    list_remove(all_threads, r);
    if (started)
        baton_retire(baton);
    else
        baton_free(baton);
    lg_memory_disposeptr(reinterpret_cast<Ptr>(r));
}

} // namespace

SInt32 lg_thread_newthread(ThreadStyle, ThreadEntryUPP entry, void *parameter, Size stackSize,
                           ThreadOptions options, void **result, ThreadID *id)
{
    const bool premade = (options & kUsePremadeThread) != 0;
    lg_thread_record *r = nullptr;
    if (premade) {
        r = last_free_record();
        if (!r)
            return threadTooManyReqsErr;
    } else {
        r = reinterpret_cast<lg_thread_record *>(lg_memory_newptrclear(sizeof(lg_thread_record)));
        if (!r)
            return memFullErr;
        r->baton = baton_new();
        if (!r->baton) {
            lg_memory_disposeptr(reinterpret_cast<Ptr>(r));
            return memFullErr;
        }
    }
    const lg_thread_record pool_copy = *r;
    lg_thread_baton *baton = r->baton;
    clear_record(r, normal_stack_size(stackSize));
    r->entry = entry;
    r->parameter = parameter;
    r->result = result;
    r->id = kUnassignedID;
    r->state = kReadyThreadState;

    /* The native thread starts before the record joins a list, so that a
     * failure leaves the lists, the IDs and the pool as they were. It waits
     * on the baton that the creator holds until a yield chooses it. */
    baton_take(baton);
    auto *start = new (std::nothrow) StartBlock{r, baton};
    const lthread_thread native = start ? lthread_thread_new(&thread_wrapper, start) : 0;
    if (!native) {
        delete start;
        unmake_record(r, premade, pool_copy, false);
        return threadTooManyReqsErr;
    }
    lthread_mutex_lock(baton->mutex);
    baton->owned = true;
    baton->owner = native;
    lthread_mutex_unlock(baton->mutex);
    r->native = native;
    if (premade) {
        r->id = pool_copy.id != kUnassignedID && pool_copy.id != 0 ? pool_copy.id : next_id++;
    } else if (!list_append(all_threads, r)) {
        unmake_record(r, premade, pool_copy, true);
        return memFullErr;
    }
    if (!list_append(ready_queue, r)) {
        unmake_record(r, premade, pool_copy, true);
        return memFullErr;
    }
    r->in_use = 1;
    if (id)
        *id = r->id;
    if (debugger_new_thread)
        checked(debugger_new_thread)(r->id);
    return noErr;
}

OSErr lg_thread_createthreadpool(ThreadStyle, SInt16 count, Size stackSize)
{
    const Size size = normal_stack_size(stackSize);
    for (SInt16 i = 0; i < count; ++i) {
        auto *r = reinterpret_cast<lg_thread_record *>(lg_memory_newptrclear(sizeof(lg_thread_record)));
        lg_thread_baton *baton = r ? baton_new() : nullptr;
        if (!baton) {
            if (r)
                lg_memory_disposeptr(reinterpret_cast<Ptr>(r));
            return memFullErr;
        }
        clear_record(r, size);
        r->baton = baton;
        r->id = kUnassignedID;
        r->state = kReadyThreadState;
        if (!list_append(all_threads, r)) {
            baton_free(baton);
            lg_memory_disposeptr(reinterpret_cast<Ptr>(r));
            return memFullErr;
        }
    }
    return noErr;
}

SInt32 lg_thread_disposethread(ThreadID id, void *result, Boolean recycle)
{
    if (id == kLgMainThreadID)
        return threadProtocolErr;
    lg_thread_record *r = find_live(id);
    if (!r)
        return threadNotFoundErr;
    const bool itself = lthread_equal(r->native, lthread_self());
    if (r->result)
        *r->result = result;
    list_remove(ready_queue, r);
    if (r->terminator)
        checked(r->terminator)(r->id, r->terminator_parameter);
    if (debugger_dispose_thread)
        checked(debugger_dispose_thread)(r->id);
    r->in_use = 0;

    /* The native thread of the record goes with its baton; a recycled record
     * gets a fresh one for its next thread. */
    baton_retire(r->baton);
    r->baton = nullptr;
    lg_thread_baton *fresh = recycle ? baton_new() : nullptr;
    if (fresh) {
        clear_record(r, 0);
        r->baton = fresh;
    } else {
        list_remove(all_threads, r);
        lg_memory_disposeptr(reinterpret_cast<Ptr>(r));
    }
    const SInt32 err = lg_thread_yieldtothread(kNoThreadID);
    /* A thread that disposed itself never runs again, whatever the yield
     * found. */
    if (itself)
        lthread_exit();
    return err;
}

/* ---- Scheduling ------------------------------------------------------------ */

SInt32 lg_thread_yieldtothread(ThreadID suggested)
{
    if (in_scheduler)
        return threadProtocolErr;
    lg_thread_record *current = current_record();
    if (current && current->critical)
        return noErr;
    if (lg_base_init_complete && suggested == kNoThreadID && os_event_waiting())
        suggested = kLgMainThreadID;
    lg_thread_record *chosen = suggested != kNoThreadID ? find_ready(suggested) : nullptr;
    if (!chosen)
        chosen = list_find(ready_queue, [](const lg_thread_record *) { return true; });
    if (!chosen)
        return threadNotFoundErr;
    /* No yield while any switcher runs: a switch-in procedure runs on the
     * thread that hands over, which sits on the ready queue by then, and
     * a yield from it would choose that thread and take it off the queue
     * for good. */
    if ((current && current->switching) || chosen->switching || switchers_running)
        return threadProtocolErr;
    chosen = ask_scheduler(scheduler, current, chosen);
    chosen = ask_scheduler(debugger_scheduler, current, chosen);

    if (current && current->state != kStoppedThreadState)
        list_append(ready_queue, current);
    chosen->state = kRunningThreadState;
    list_remove(ready_queue, chosen);
    if (current)
        call_switcher(current, current->switch_out);
    call_switcher(chosen, chosen->switch_in);

    if (!current) {
        baton_release(chosen->baton);
        return noErr;
    }
    /* Once the chosen thread holds its baton it may dispose this one: the
     * record is not touched after the release. */
    if (current->state != kStoppedThreadState)
        current->state = kReadyThreadState;
    lg_thread_baton *own = current->baton;
    baton_release(chosen->baton);
    baton_take(own);
    return noErr;
}

OSErr lg_thread_yieldtoanythread()
{
    return static_cast<OSErr>(lg_thread_yieldtothread(kNoThreadID));
}

/* ---- Identity and state ------------------------------------------------------ */

SInt32 lg_thread_getcurrentthread(ThreadID *id)
{
    if (!id)
        return paramErr;
    lg_thread_record *r = current_record();
    if (!r)
        return threadNotFoundErr;
    *id = r->id;
    return noErr;
}

SInt32 lg_thread_getthreadstate(ThreadID id, ThreadState *state)
{
    if (!state || id == kNoThreadID)
        return paramErr;
    lg_thread_record *r = find_live(id);
    if (!r)
        return threadNotFoundErr;
    *state = r->state;
    return noErr;
}

OSErr lg_thread_getthreadstategiventaskref(ThreadTaskRef, ThreadID id, ThreadState *state)
{
    return static_cast<OSErr>(lg_thread_getthreadstate(id, state));
}

OSErr lg_thread_setthreadstate(ThreadID id, ThreadState state, ThreadID suggested)
{
    if (id == kNoThreadID)
        return paramErr;
    if (state > kRunningThreadState)
        return threadProtocolErr;
    lg_thread_record *r = find_live(id);
    if (!r)
        return threadNotFoundErr;
    if (r == current_record()) {
        if (r->critical)
            return threadProtocolErr;
        r->state = state;
        return static_cast<OSErr>(lg_thread_yieldtothread(suggested));
    }
    if (r->state == kReadyThreadState && state == kStoppedThreadState)
        list_remove(ready_queue, r);
    else if (r->state == kStoppedThreadState && state == kReadyThreadState && !list_append(ready_queue, r))
        return memFullErr;
    r->state = state;
    return noErr;
}

OSErr lg_thread_setthreadstateendcritical(ThreadID id, ThreadState state, ThreadID suggested)
{
    if (lg_thread_record *r = current_record())
        r->critical = 0;
    return lg_thread_setthreadstate(id, state, suggested);
}

OSErr lg_thread_setthreadreadygiventaskref(ThreadTaskRef, ThreadID id)
{
    lg_thread_record *r = find_live(id);
    if (!r)
        return threadNotFoundErr;
    if (r->state != kStoppedThreadState)
        return threadProtocolErr;
    if (!list_append(ready_queue, r))
        return memFullErr;
    r->state = kReadyThreadState;
    return noErr;
}

/* ---- Critical sections ---------------------------------------------------- */

OSErr lg_thread_threadbegincritical()
{
    lg_thread_record *current = current_record();
    lg_thread_record *holder = list_find(all_threads, [](const lg_thread_record *r) { return r->critical != 0; });
    if (!current || (holder && holder != current))
        return threadProtocolErr;
    current->critical = 1;
    return noErr;
}

SInt32 lg_thread_threadendcritical()
{
    lg_thread_record *current = current_record();
    if (!current || !current->critical)
        return threadProtocolErr;
    current->critical = 0;
    return noErr;
}

/* ---- Procedures ----------------------------------------------------------- */

OSErr lg_thread_setthreadscheduler(ThreadSchedulerUPP procedure)
{
    scheduler = procedure;
    return noErr;
}

OSErr lg_thread_setdebuggernotificationprocs(DebuggerNewThreadUPP newThread, DebuggerDisposeThreadUPP disposeThread,
                                             DebuggerThreadSchedulerUPP schedulerProc)
{
    debugger_new_thread = newThread;
    debugger_dispose_thread = disposeThread;
    debugger_scheduler = schedulerProc;
    return noErr;
}

OSErr lg_thread_setthreadterminator(ThreadID id, ThreadTerminationUPP terminator, void *parameter)
{
    lg_thread_record *r = find_live(id);
    if (!r)
        return threadNotFoundErr;
    r->terminator = terminator;
    r->terminator_parameter = parameter;
    return noErr;
}

OSErr lg_thread_setthreadswitcher(ThreadID id, ThreadSwitchUPP switcher, void *parameter, Boolean inOrOut)
{
    lg_thread_record *r = find_live(id);
    if (!r)
        return threadNotFoundErr;
    (inOrOut ? r->switch_in : r->switch_out) = switcher;
    r->switcher_parameter = parameter;
    return noErr;
}

/* ---- Pool and stacks -------------------------------------------------------- */

SInt32 lg_thread_getfreethreadcount(ThreadStyle, SInt16 *count)
{
    if (!count)
        return paramErr;
    *count = static_cast<SInt16>(count_free(-1));
    return noErr;
}

SInt32 lg_thread_getspecificfreethreadcount(ThreadStyle, Size stackSize, SInt16 *count)
{
    if (!count)
        return paramErr;
    *count = static_cast<SInt16>(count_free(normal_stack_size(stackSize)));
    return noErr;
}

OSErr lg_thread_getdefaultthreadstacksize(ThreadStyle, Size *stackSize)
{
    if (!stackSize)
        return paramErr;
    *stackSize = kLgDefaultThreadStackSize;
    return noErr;
}

OSErr lg_thread_threadcurrentstackspace(ThreadID id, UInt32 *space)
{
    if (!space)
        return paramErr;
    lg_thread_record *r = find_live(id);
    if (!r)
        return threadNotFoundErr;
    *space = static_cast<UInt32>(r->stack_size);
    return noErr;
}

OSErr lg_thread_getthreadcurrenttaskref(ThreadTaskRef *task)
{
    if (!task)
        return paramErr;
    *task = &task_word;
    return noErr;
}
