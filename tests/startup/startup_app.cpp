/* A small application over the real emulation: it fills a start-up block
 * the way the editor does (the name "lorvo", the three resource files it
 * carries, whose 'SIZE' makes its process high-level-event aware), starts
 * the emulation, takes its first events and quits. What it sees goes to the
 * record file named by LORVO_STARTUP_LOG, one line per step, together with
 * what the recording wrappers (startup_record.cpp) note.
 *
 * The environment chooses the variant:
 *   LORVO_STARTUP_BLOCK  full (default), noname, noappl (no 'APPL' image:
 *                        the application comes from the desktop database),
 *                        emptytable (a table that ends at once)
 *   LORVO_STARTUP_SCRAP  text put on the scrap before quitting
 *   LORVO_STARTUP_HFS    the name of a volume (an HFS image on
 *                        volumes.path) that gets a file "notes" holding
 *                        LORVO_STARTUP_HFS_BYTES bytes of a pattern
 *   LORVO_STARTUP_KEEP   a file (made by the test before the start, as a
 *                        volume's listing is kept for a second) that is
 *                        left open at exit
 *   LORVO_STARTUP_DRIVE  a directory made a drive once started
 *   LORVO_STARTUP_HOTLIST  a directory mounted and recorded in the
 *                        preferences' HotlistVolumes
 *   LORVO_STARTUP_VOLUME a volume name: is it mounted once started?
 *   LORVO_STARTUP_WAIT   loop: once started, wait for events until the
 *                        display goes; gui: stop after the X application
 *                        is made until the file LORVO_STARTUP_GO exists
 *   LORVO_STARTUP_READ_BOX  early: read the "Fatal Error" box from the X
 *                        application's start on
 *   LORVO_STARTUP_QUIT   normal (default), error (lg_error), fork (a child
 *                        made by fork exits first) */
#include "tests/startup/startup_record.h"

#include "resources/startup_table.h"
#include "toolbox/core/base.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"
#include "tests/gui/message_box_reader.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"

#include <mac/AppleEvents.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Scrap.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string env(const char *name, const char *fallback = "")
{
    const char *v = std::getenv(name);
    return v ? v : fallback;
}

std::string pascal(const unsigned char *s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

bool opened = false;
int documents_events = 0;

OSErr take_documents(const AppleEvent *event, const char *what)
{
    AEDescList list{typeNull, nullptr};
    std::string line = what;
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &list) == noErr) {
        SInt32 count = 0;
        AECountItems(&list, &count);
        for (SInt32 i = 1; i <= count; ++i) {
            FSSpec spec{};
            AEKeyword key = 0;
            DescType type = 0;
            Size size = 0;
            if (AEGetNthPtr(&list, i, typeFSS, &key, &type, &spec, sizeof spec, &size) == noErr)
                line += " " + pascal(spec.name);
        }
        AEDisposeDesc(&list);
    }
    lorvo_startup_note(line);
    documents_events++;
    return noErr;
}

OSErr open_application(const AppleEvent *, AppleEvent *, SRefCon)
{
    lorvo_startup_note("event oapp");
    opened = true;
    return noErr;
}

OSErr open_documents(const AppleEvent *event, AppleEvent *, SRefCon)
{
    opened = true;
    return take_documents(event, "event odoc");
}

OSErr print_documents(const AppleEvent *event, AppleEvent *, SRefCon)
{
    opened = true;
    return take_documents(event, "event pdoc");
}

/* The volume of that name, 0 when none is mounted. */
SInt16 volume_named(const std::string &name)
{
    for (SInt16 index = 1;; ++index) {
        Str255 vname{};
        ParamBlockRec pb;
        std::memset(&pb, 0, sizeof pb);
        pb.volumeParam.ioNamePtr = vname;
        pb.volumeParam.ioVolIndex = index;
        if (PBGetVInfoSync(&pb) != noErr)
            return 0;
        if (pascal(vname) == name)
            return pb.volumeParam.ioVRefNum;
    }
}

void write_hfs_notes(const std::string &volume, std::size_t bytes)
{
    const SInt16 vref = volume_named(volume);
    if (!vref) {
        lorvo_startup_note("hfs volume missing");
        return;
    }
    FSSpec spec{};
    FSMakeFSSpec(vref, 2, reinterpret_cast<const unsigned char *>("\005notes"), &spec);
    FSpCreate(&spec, 0x74747874 /* 'ttxt' */, 0x54455854 /* 'TEXT' */, 0);
    SInt16 ref = 0;
    if (FSpOpenDF(&spec, fsRdWrPerm, &ref) != noErr) {
        lorvo_startup_note("hfs open failed");
        return;
    }
    const std::string data = lorvo_startup_pattern(bytes);
    SInt32 count = static_cast<SInt32>(data.size());
    const OSErr err = FSWrite(ref, &count, data.data());
    FSClose(ref);
    lorvo_startup_note(err == noErr ? "hfs written" : "hfs write failed");
}

void keep_open(const std::string &path)
{
    FSSpec spec{};
    SInt16 ref = 0;
    if (lg_darudivo_native_to_fsspec(path.c_str(), &spec) == noErr && FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr)
        lorvo_startup_note("kept open on " + std::to_string(spec.vRefNum));
}

/* The native path of the boot drive's folder. */
std::string boot_folder()
{
    WDPBRec wd{};
    wd.ioVRefNum = BootDrive;
    if (PBGetWDInfoSync(&wd) != noErr)
        return "none";
    CInfoPBRec pb{};
    Str255 name{};
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = wd.ioWDVRefNum;
    pb.dirInfo.ioDrDirID = wd.ioWDDirID;
    pb.dirInfo.ioFDirIndex = -1;
    if (PBGetCatInfoSync(&pb) != noErr)
        return "none";
    FSSpec spec{};
    if (FSMakeFSSpec(wd.ioWDVRefNum, pb.dirInfo.ioDrParID, name, &spec) != noErr)
        return "none";
    char path[1024] = "";
    if (lg_darudivo_fsspec_to_native(&spec, path) != noErr)
        return "none";
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    /* The wrappers that note start-up's calls go into the trap tables that
     * start-up would otherwise copy over. */
    lg_darudivo_pre_init();
    lorvo_startup_install_notes();

    static const char *const fallbacks[] = {"*menuManager.background: grey", "*foreground: black", nullptr};
    const std::string kind = env("LORVO_STARTUP_BLOCK", "full");
    static lg_resource_memfile without_appl[3];
    static const lg_resource_memfile empty_table[1] = {};
    lg_darudivo_init_block block{};
    block.flags = kLgInitCreator | kLgInitName | kLgInitFallbacks | kLgInitMemfiles;
    block.creator = 0x575A4B53; /* 'WZKS' */
    block.name = "lorvo";
    block.fallbacks = fallbacks;
    block.memfiles = lorvo_startup_table();
    if (kind == "noname")
        block.flags &= ~kLgInitName;
    if (kind == "noappl") {
        /* The System file and the fonts, but no application image. */
        int n = 0;
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f)
            if (f->kind != kLgMemfileApplication)
                without_appl[n++] = *f;
        block.memfiles = without_appl;
    }
    if (kind == "emptytable")
        block.memfiles = empty_table;

    lorvo_startup_note("main");
    if (lg_darudivo_init(argc, argv, &block) != 0)
        return 1;
    lorvo_startup_note(std::string("started ") + std::to_string(lg_base_init_complete));

    lorvo_startup_note("boot " + boot_folder());
    WDPBRec wd{};
    wd.ioVRefNum = BootDrive;
    if (PBGetWDInfoSync(&wd) == noErr)
        lorvo_startup_note("boot volume " + std::to_string(wd.ioWDVRefNum));
    AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, &open_application, 0, false);
    AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, &open_documents, 0, false);
    AEInstallEventHandler(kCoreEventClass, kAEPrintDocuments, &print_documents, 0, false);

    const std::string volume = env("LORVO_STARTUP_VOLUME");
    if (!volume.empty())
        lorvo_startup_note("volume " + volume + (volume_named(volume) ? " mounted" : " missing"));
    const std::string hotlist = env("LORVO_STARTUP_HOTLIST");
    SInt16 hot_number = 0;
    if (!hotlist.empty()) {
        const OSErr err = lg_file_drive(hotlist.c_str(), &hot_number, nullptr);
        if (err != noErr)
            lorvo_startup_note("hotlist failed " + std::to_string(err));
    }
    const std::string drive = env("LORVO_STARTUP_DRIVE");
    SInt16 drive_number = 0;
    if (!drive.empty() && lg_file_drive(drive.c_str(), &drive_number, nullptr) == noErr)
        lorvo_startup_note("drive " + std::to_string(drive_number));

    /* A short event loop: the launch's events, a disk event when a drive
     * was made (the volume is mounted once it comes), then quiet. */
    bool disk_seen = drive.empty() && hot_number == 0;
    for (int pass = 0; pass < 200 && !(opened && disk_seen); ++pass) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 1, nullptr))
            continue;
        if (event.what == kHighLevelEvent)
            AEProcessAppleEvent(&event);
        if (event.what == diskEvt) {
            lorvo_startup_note("event disk " + std::to_string(event.message & 0xFFFF));
            disk_seen = true;
        }
    }
    if (hot_number != 0)
        lg_file_pref_vols_add_vol(lg_file_vrefnum_for_drive(hot_number));

    const std::string scrap = env("LORVO_STARTUP_SCRAP");
    if (!scrap.empty()) {
        ZeroScrap();
        PutScrap(static_cast<SInt32>(scrap.size()), 0x54455854 /* 'TEXT' */, scrap.data());
    }
    const std::string hfs = env("LORVO_STARTUP_HFS");
    if (!hfs.empty())
        write_hfs_notes(hfs, static_cast<std::size_t>(std::atol(env("LORVO_STARTUP_HFS_BYTES", "4096").c_str())));
    const std::string keep = env("LORVO_STARTUP_KEEP");
    if (!keep.empty())
        keep_open(keep);

    if (env("LORVO_STARTUP_WAIT") == "loop") {
        /* Until the test takes the display away. */
        lorvo_startup_note("waiting");
        for (;;) {
            EventRecord event{};
            WaitNextEvent(everyEvent, &event, 1, nullptr);
        }
    }
    const std::string quit = env("LORVO_STARTUP_QUIT", "normal");
    if (quit == "error") {
        lorvo_test::arm_message_box_reader();
        lg_error("%s", "The test application gives up.");
    }
    if (quit == "fork") {
        const pid_t child = fork();
        if (child == 0) {
            lorvo_startup_note("child exits");
            std::exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        lorvo_startup_note("child ended " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    }
    lorvo_startup_note("quit");
    return 0;
}
