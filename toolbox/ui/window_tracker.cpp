/* The pointer-motion tracker queue: each track of pointer samples that the
 * GUI layer reports after a press is kept, in blocks of samples, until the
 * application reads it. Tracks are numbered from 1. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"

#include <cstring>

using namespace lg_wm;

namespace {

// Samples flow from the GUI layer's posts to the application's reads through one linked list of
// tracks, oldest first. A post appends to the last track, while a read serves the head one and
// marks samples as read without freeing them. A track stays queued until a call that flushes, or
// that initializes to a later id, removes it. Removed tracks and blocks go to two small pools,
// reused before new memory is asked for.
enum : UInt32 { kSamplesPerBlock = 512, kKeptFree = 5 };
enum : std::intptr_t { kSampleStart = 0, kSampleEnd = 2 };

struct SampleBlock {
    UInt32 used;
    UInt32 read;
    LgTrackerSample samples[kSamplesPerBlock];
    SampleBlock *next;
};

struct Tracker {
    UInt16 id;
    std::intptr_t dx, dy;
    SampleBlock *first;
    // The block being read; writers start from first and walk to the last block instead.
    SampleBlock *current;
    Tracker *next;
};

Tracker *trackers = nullptr;
UInt16 counter = 0;
Tracker *free_trackers[kKeptFree];
int free_tracker_count = 0;
SampleBlock *free_blocks[kKeptFree];
int free_block_count = 0;

SampleBlock *new_block()
{
    SampleBlock *b = free_block_count ? free_blocks[--free_block_count]
                                      : reinterpret_cast<SampleBlock *>(lg_memory_newptr(sizeof(SampleBlock)));
    // A recycled block still holds its old counts and link, so it is cleared like a new one.
    if (b)
        std::memset(b, 0, sizeof *b);
    return b;
}

void drop_block(SampleBlock *b)
{
    if (free_block_count < static_cast<int>(kKeptFree))
        free_blocks[free_block_count++] = b;
    else
        lg_memory_disposeptr(reinterpret_cast<Ptr>(b));
}

// Does not unlink: the caller must already have taken the track off the list. The track may have
// no blocks.
void drop_tracker(Tracker *t)
{
    for (SampleBlock *b = t->first; b;) {
        SampleBlock *next = b->next;
        drop_block(b);
        b = next;
    }
    if (free_tracker_count < static_cast<int>(kKeptFree))
        free_trackers[free_tracker_count++] = t;
    else
        lg_memory_disposeptr(reinterpret_cast<Ptr>(t));
}

/* Unlinks and frees one tracker. */
void remove(Tracker *t)
{
    Tracker **link = &trackers;
    while (*link && *link != t)
        link = &(*link)->next;
    if (*link)
        *link = t->next;
    drop_tracker(t);
}

Tracker *newest()
{
    Tracker *t = trackers;
    while (t && t->next)
        t = t->next;
    return t;
}

// Null while the track holds no sample.
const LgTrackerSample *last_sample(Tracker *t)
{
    SampleBlock *b = t->first;
    while (b && b->next)
        b = b->next;
    return b && b->used ? &b->samples[b->used - 1] : nullptr;
}

} // namespace

void lg_window_tracker_postevent(gui_window *gw, std::uintptr_t word, const LgTrackerSample *sample)
{
    if (!sample)
        return;
    WindowPtr w = window_of(gw);
    if (sample->word[0] == kSampleStart) {
        // A new press discards the newest track if it never got its end sample.
        if (Tracker *previous = newest()) {
            const LgTrackerSample *last = last_sample(previous);
            if (!last || last->word[0] != kSampleEnd)
                lg_darudivo_tracker_flush(previous->id);
        }
        Tracker *t = free_tracker_count ? free_trackers[--free_tracker_count]
                                        : reinterpret_cast<Tracker *>(lg_memory_newptr(sizeof(Tracker)));
        if (!t)
            return;
        std::memset(t, 0, sizeof *t);
        t->first = t->current = new_block();
        if (!t->first) {
            drop_tracker(t);
            return;
        }
        t->id = ++counter;
        if (Tracker *last = newest())
            last->next = t;
        else
            trackers = t;
        /* The mouse-down is tied to its track. */
        if (auto *last_event = reinterpret_cast<EvQElPtr>(EventQueue.qTail))
            last_event->evtQMessage = static_cast<std::uintptr_t>(word) << 16 | t->id;
        AuxWinHandle a = aux(w);
        const std::intptr_t oh = a ? (**a).awOrigin.h : 0, ov = a ? (**a).awOrigin.v : 0;
        // The offset moves the press point onto awOrigin. With awOrigin.h 10 and a press at 200,
        // dx is -190, so the press is stored as 10 and a later 205 as 15.
        t->dx = oh - sample->word[1];
        t->dy = ov - sample->word[2];
    }
    Tracker *t = newest();
    if (!t)
        return;
    SampleBlock *b = t->first;
    while (b->next)
        b = b->next;
    // A block takes 511 samples; the next one opens a new block.
    if (b->used >= kSamplesPerBlock - 1) {
        SampleBlock *fresh = new_block();
        if (!fresh)
            return;
        b->next = fresh;
        b = fresh;
    }
    LgTrackerSample s = *sample;
    s.word[1] += t->dx;
    s.word[2] += t->dy;
    s.word[4] = t->id;
    b->samples[b->used++] = s;
}

// Hands out the unread samples of one block as a pointer into the queue's own storage, valid until
// the track is removed. True means that no track is queued or that this batch closes with the end
// sample.
Boolean lg_darudivo_tracker_get_motion(LgTrackerSample **samples, SInt32 *count)
{
    if (count)
        *count = 0;
    Tracker *t = trackers;
    if (!t)
        return true;
    SampleBlock *b = t->current;
    // With nothing left to read, the GUI gets a turn so that it can post more samples.
    if (b && b->read >= b->used && !b->next)
        gui_dispatch();
    // A batch never spans two blocks, since their samples are not contiguous.
    while (b && b->read >= b->used && b->next) {
        b = b->next;
        t->current = b;
    }
    if (!b || b->read >= b->used)
        return false;
    if (samples)
        *samples = &b->samples[b->read];
    const UInt32 n = b->used - b->read;
    if (count)
        *count = static_cast<SInt32>(n);
    b->read = b->used;
    return b->samples[b->used - 1].word[0] == kSampleEnd;
}

// Drops tracks from the oldest up to the one with this id, which becomes the head; without a match
// the queue ends up empty.
void lg_darudivo_tracker_initialize(std::uintptr_t id)
{
    while (trackers && trackers->id != id) {
        Tracker *t = trackers;
        trackers = t->next;
        drop_tracker(t);
    }
}

void lg_darudivo_tracker_flush(std::uintptr_t id)
{
    // Zero clears the whole queue.
    if (id == 0) {
        while (trackers)
            remove(trackers);
        return;
    }
    /* A mouse-down's message carries the id in its low half. */
    for (Tracker *t = trackers; t; t = t->next) {
        if (t->id == static_cast<UInt16>(id & 0xFFFF)) {
            // The track is gone after this, so the loop must not go on to read its link.
            remove(t);
            return;
        }
    }
}
