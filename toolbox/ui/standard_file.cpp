/* The Standard File calls: each either sends its request to the embedding
 * application's routine or runs its dialog. The classic and the standard
 * calls are wrappers of the parametrised and the custom ones. */
#include "toolbox/ui/sf_private.h"

namespace {

/* Kept across calls: a setting of the embedding application. */
bool show_invisible = false;

/* StandardGetFile's filter, called with the parameter block only. */
FileFilterUPP standard_filter = nullptr;

// Gives StandardGetFile's one-argument filter the two-argument shape that CustomGetFile takes: the
// data pointer is dropped and the block goes on to standard_filter. With no filter set it answers
// false, which by the Standard File convention keeps the item listed.
Boolean standard_filter_yd(CInfoPBPtr pb, void *)
{
    return standard_filter ? standard_filter(pb) : false;
}

// Passes a plain number. The calls here use it for kLgFriKind, which has to come before the other
// fields because it starts the request.
void field(SInt32 bit, std::intptr_t value)
{
    lg_package_set_fri_field(bit, value);
}

// Passes the address even when it is null, unlike field_if. For dlgID, numTypes and where the
// address is that of the caller's own parameter, read through by the setter while that parameter
// is still alive.
template <typename T> void field_ptr(SInt32 bit, T *p)
{
    lg_package_set_fri_field(bit, reinterpret_cast<std::intptr_t>(p));
}

// A null argument makes no setter call, so the request is not told of a field the caller left out.
template <typename T> void field_if(SInt32 bit, T value)
{
    if (value)
        lg_package_set_fri_field(bit, reinterpret_cast<std::intptr_t>(value));
}

} // namespace

void lg_darudivo_sf_show_invisible_files(Boolean flag)
{
    show_invisible = flag != 0;
}

bool lg_sf_show_invisible()
{
    return show_invisible;
}

void lg_package_sfputfile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
                          SFReply *reply)
{
    // The wrapper gives its own kind, 3, before it delegates; lg_package_sfpputfile then gives 4.
    // Keep that order when changing either call.
    if (lg_package_app_using_sfcallback())
        field(kLgFriKind, 3);
    lg_package_sfpputfile(where, prompt, origName, dlgHook, reply, -3999, nullptr);
}

void lg_package_sfgetfile(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter, SInt16 numTypes,
                          ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply *reply)
{
    if (lg_package_app_using_sfcallback())
        field(kLgFriKind, 7);
    lg_package_sfpgetfile(where, prompt, fileFilter, numTypes, typeList, dlgHook, reply, -4000, nullptr);
}

// With an application routine installed the arguments become a request and the reply is filled
// from its answer; otherwise they are packed into an lg_sf_call of kind 2 for the dialog. Exactly
// one of the two paths runs.
void lg_package_sfpputfile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
                           SFReply *reply, SInt16 dlgID, ModalFilterUPP filterProc)
{
    if (lg_package_app_using_sfcallback()) {
        field(kLgFriKind, 4);
        field_ptr(kLgFriPrompt, prompt);
        field_ptr(kLgFriDefName, origName);
        // The address is passed, not the number, since the setter reads the 16-bit fields and the
        // point through a pointer.
        field_ptr(kLgFriDialogID, &dlgID);
        field_ptr(kLgFriWhere, &where);
        field_ptr(kLgFriDlgHook, dlgHook);
        field_ptr(kLgFriFilter, filterProc);
        // Sends the request once its fields are in. The return after it keeps the dialog from
        // opening as well.
        lg_package_use_sfcallback(reply);
        return;
    }
    lg_sf_call call;
    call.kind = 2;
    call.dlgID = dlgID;
    call.where = where;
    call.prompt = prompt;
    call.origName = origName;
    call.dlgHook = dlgHook;
    call.filterProc = filterProc;
    call.reply = reply;
    lg_package_sf_run_dialog(call);
}

// Works like lg_package_sfpputfile, with the type list added. The fileFilter goes to the dialog
// alone: the request has no field for it, and kLgFriFilter carries the modal filter.
void lg_package_sfpgetfile(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter, SInt16 numTypes,
                           ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply *reply, SInt16 dlgID,
                           ModalFilterUPP filterProc)
{
    if (lg_package_app_using_sfcallback()) {
        field(kLgFriKind, 8);
        field_ptr(kLgFriPrompt, prompt);
        field_ptr(kLgFriNumTypes, &numTypes);
        field_if(kLgFriTypeList, typeList);
        field_ptr(kLgFriDialogID, &dlgID);
        field_ptr(kLgFriWhere, &where);
        field_ptr(kLgFriDlgHook, dlgHook);
        field_ptr(kLgFriFilter, filterProc);
        lg_package_use_sfcallback(reply);
        return;
    }
    lg_sf_call call;
    call.kind = 0;
    call.dlgID = dlgID;
    call.where = where;
    call.prompt = prompt;
    call.fileFilter = fileFilter;
    call.numTypes = numTypes;
    call.typeList = typeList;
    call.dlgHook = dlgHook;
    call.filterProc = filterProc;
    call.reply = reply;
    lg_package_sf_run_dialog(call);
}

void lg_package_standardputfile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply *reply)
{
    if (lg_package_app_using_sfcallback())
        field(kLgFriKind, 1);
    lg_package_customputfile(prompt, defaultName, reply, -6043, Point{-1, -1}, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
}

void lg_package_standardgetfile(FileFilterUPP fileFilter, SInt16 numTypes, ConstSFTypeListPtr typeList,
                                StandardFileReply *reply)
{
    if (lg_package_app_using_sfcallback())
        field(kLgFriKind, 5);
    // The custom call is given no data pointer that could carry the filter, so it is parked in the
    // file-level variable before the call and read there by standard_filter_yd.
    standard_filter = fileFilter;
    // Without a filter a null is passed rather than the adapter, so the dialog has no filter to
    // call for its entries. The point (-1, -1) is the Standard File convention for a centred
    // dialog.
    lg_package_customgetfile(fileFilter ? &standard_filter_yd : nullptr, numTypes, typeList, reply, -6042,
                             Point{-1, -1}, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Cleared once the call is back, so that the caller's routine is not kept beyond the call it
    // was given for.
    standard_filter = nullptr;
}

void lg_package_customputfile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply *reply,
                              SInt16 dlgID, Point where, DlgHookYDUPP dlgHook, ModalFilterYDUPP filterProc,
                              ActivationOrderListPtr activeList, ActivateYDUPP activateProc, void *yourDataPtr)
{
    // The default is put in before the paths part, so the request and the dialog both see -6043
    // when the caller passed 0.
    if (dlgID == 0)
        dlgID = -6043;
    if (lg_package_app_using_sfcallback()) {
        field(kLgFriKind, 2);
        field_ptr(kLgFriDialogID, &dlgID);
        field_ptr(kLgFriWhere, &where);
        field_if(kLgFriPrompt, prompt);
        field_if(kLgFriDefName, defaultName);
        field_if(kLgFriDlgHook, dlgHook);
        field_if(kLgFriFilter, filterProc);
        field_if(kLgFriActiveList, activeList);
        field_if(kLgFriActivate, activateProc);
        field_if(kLgFriYourData, yourDataPtr);
        lg_package_use_sfcallback(reply);
        return;
    }
    lg_sf_call call;
    call.kind = 3;
    call.dlgID = dlgID;
    call.where = where;
    call.prompt = prompt;
    call.origName = defaultName;
    call.dlgHookYD = dlgHook;
    call.filterProcYD = filterProc;
    call.yourDataPtr = yourDataPtr;
    call.sfReply = reply;
    lg_package_sf_run_dialog(call);
}

void lg_package_customgetfile(FileFilterYDUPP fileFilter, SInt16 numTypes, ConstSFTypeListPtr typeList,
                              StandardFileReply *reply, SInt16 dlgID, Point where, DlgHookYDUPP dlgHook,
                              ModalFilterYDUPP filterProc, ActivationOrderListPtr activeList,
                              ActivateYDUPP activateProc, void *yourDataPtr)
{
    // As in the put call, 0 is replaced before the paths part: both the request and the dialog see
    // -6042.
    if (dlgID == 0)
        dlgID = -6042;
    if (lg_package_app_using_sfcallback()) {
        field(kLgFriKind, 6);
        field_ptr(kLgFriNumTypes, &numTypes);
        field_if(kLgFriTypeList, typeList);
        field_ptr(kLgFriDialogID, &dlgID);
        field_ptr(kLgFriWhere, &where);
        field_if(kLgFriDlgHook, dlgHook);
        field_if(kLgFriFilter, filterProc);
        field_if(kLgFriActiveList, activeList);
        field_if(kLgFriActivate, activateProc);
        field_if(kLgFriYourData, yourDataPtr);
        lg_package_use_sfcallback(reply);
        return;
    }
    // A new lg_sf_call starts with its fields zeroed, so what this kind does not take, such as
    // prompt and the classic reply, stays null for the dialog.
    lg_sf_call call;
    call.kind = 1;
    call.dlgID = dlgID;
    call.where = where;
    call.fileFilterYD = fileFilter;
    call.numTypes = numTypes;
    call.typeList = typeList;
    call.dlgHookYD = dlgHook;
    call.filterProcYD = filterProc;
    call.yourDataPtr = yourDataPtr;
    call.sfReply = reply;
    lg_package_sf_run_dialog(call);
}
