/* The X event loop's one-shot timers, for the Time Manager. */
#ifndef LORVO_GUI_APP_TIMERS_H
#define LORVO_GUI_APP_TIMERS_H

#include <cstdint>

typedef void (*gui_timer_proc)(void *argument);

/* Registers a one-shot timeout of the X event loop that calls procedure with
 * argument on the main thread after milliseconds (0: on the loop's next
 * pass); answers its identifier, never 0. */
std::uintptr_t gui_app_add_timer_entry(std::uint32_t milliseconds, gui_timer_proc procedure, void *argument);
/* Removes a timeout that has not fired yet. */
void gui_app_remove_timer_entry(std::uintptr_t id);

#endif
