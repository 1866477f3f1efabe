/* The part of the host interface that uses no Mac type, for the X layer's
 * own sources, whose X headers clash with the Mac ones (Boolean). */
#ifndef LORVO_CORE_HOST_PLAIN_H
#define LORVO_CORE_HOST_PLAIN_H

#include "toolbox/core/gui_attributes.h"

/* The name DISPLAY (or shown, when not nil) gives, with the host's name in
 * front of a local ":n" name; "" without one. */
const char *lg_host_display_name_of(const char *shown);

/* The empty message slot: one line "title: text" on the standard error. */
void lg_host_message_to_stderr(const char *title, const char *text);

#endif
