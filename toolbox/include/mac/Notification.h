/* Notification Manager: the request record that NMInstall queues and
 * NMRemove takes out. The calls are reached only through their OS slots. */
#ifndef LORVO_MAC_NOTIFICATION_H
#define LORVO_MAC_NOTIFICATION_H

#include <mac/MacTypes.h>
#include <mac/OSUtils.h>

#include <cstdint>

struct NMRec;
typedef NMRec *NMRecPtr;
/* The response procedure; the value -1 asks for the record's removal
 * instead of a call. */
typedef void (*NMProcPtr)(NMRecPtr nmReqPtr);
typedef NMProcPtr NMUPP;

struct NMRec {
    QElemPtr qLink;
    SInt16 qType; /* nmType */
    SInt16 nmFlags;
    SRefCon nmPrivate;
    SInt16 nmReserved;
    SInt16 nmMark;
    Handle nmIcon;
    Handle nmSound;
    StringPtr nmStr;
    NMUPP nmResp;
    SRefCon nmRefCon;
};

enum : SInt16 { nmType = 8 };
enum : OSErr { nmTypErr = -299 };

#endif
