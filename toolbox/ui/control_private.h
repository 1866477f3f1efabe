/* Shared by the Control Manager and its definition procedures. */
#ifndef LORVO_UI_CONTROL_PRIVATE_H
#define LORVO_UI_CONTROL_PRIVATE_H

#include <mac/Controls.h>
#include <mac/MacTypes.h>

#include <cstdint>

/* The mark of the indicator's region in a calcCRgns parameter. */
constexpr std::intptr_t kLgTopBit = static_cast<std::intptr_t>(1) << (sizeof(std::intptr_t) * 8 - 1);

/* Sends a message to the control's CDEF in the owner's port, keeping the
 * port's font, face and size; fatal for a control without one. */
std::intptr_t lg_control_call_cdef(ControlHandle c, SInt16 message, std::intptr_t param);
/* The variant kept in the control's auxiliary record (0 without one). */
SInt16 lg_control_variant(ControlHandle c);
/* A point as testCntl receives it: v in the high 16 bits, h in the low. */
std::intptr_t lg_control_pack_point(Point pt);
Point lg_control_unpack_point(std::intptr_t param);
/* One step of tracking: the indicator redrawn, then the CDEF's own
 * tracking or the action procedure in force. */
void lg_control_action_step(ControlHandle c, SInt16 part);

/* The native definition procedures. */
std::intptr_t lg_control_cdef0(SInt16 variant, ControlHandle c, SInt16 message, std::intptr_t param);
std::intptr_t lg_control_cdef1(SInt16 variant, ControlHandle c, SInt16 message, std::intptr_t param);
std::intptr_t lg_control_cdef63(SInt16 variant, ControlHandle c, SInt16 message, std::intptr_t param);

#endif
