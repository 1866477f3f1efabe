/* The font cache: a resource file per display in the Fonts folder that
 * gathers the font families ('FOND') of every font file, so that a font is
 * found without opening every suitcase; and bitmap fonts fetched through
 * it. Kept apart from the chain: the code-resource map leads to it, and it
 * leads on to the System map, so the code-resource splice of a search makes
 * it searchable for the font types. */
#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Memory.h>

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/config.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resource_map.h"

#include <cstring>

namespace {

constexpr ResType kFOND = 0x464F4E44;
constexpr ResType kNFNT = 0x4E464E54;
constexpr ResType kFONT = 0x464F4E54;
constexpr ResType kXffl = 0x7866666C;
constexpr ResType kXfnt = 0x78666E74;
constexpr ResType kLfch = 0x6C666368;
constexpr ResType kLsft = 0x6C736674;
constexpr OSType kFontsFolder = 0x666F6E74; /* 'font' */
constexpr OSType kCreatorVIRU = 0x56495255;
constexpr OSType kTypeFFIL = 0x4646494C;
/* The 'xffl' record: a 64-byte handle holding a Pascal name. */
constexpr Size kXfflSize = 64;
/* The record of a family that the X server draws. */
constexpr Size kServerFontSize = 26;

bool looked_up = false;
bool have_folder = false;
SInt16 fonts_vref = 0;
SInt32 fonts_dir = 0;
Str63 cache_name;

SInt16 refnum_of_map(Handle map)
{
    return static_cast<SInt16>(lg::be16(*map + lg::kResMapRefNum));
}

/* Makes map current without asking the chain (the cache is not in it). */
void use_map(Handle map)
{
    lg_resource_current_map = map;
    CurMap = map ? refnum_of_map(map) : 0;
}

/* Saves and restores what a font call must leave as it found it. */
struct Saved {
    Handle top = TopMapHndl;
    Handle current = lg_resource_current_map;
    SInt16 cur_map = CurMap;
    UInt8 res_load = ResLoad;
    ~Saved()
    {
        TopMapHndl = top;
        lg_resource_current_map = current;
        CurMap = cur_map;
        ResLoad = res_load;
    }
};

bool same_text(Handle h, ConstStr255Param text)
{
    if (!h || !*h)
        return false;
    const Size size = GetHandleSize(h);
    const auto *p = reinterpret_cast<const unsigned char *>(*h);
    if (size < 1 || size < 1 + Size{p[0]})
        return false;
    return lg_base_plstrcmp(p, text) == 0;
}

Handle pascal_handle(ConstStr255Param text)
{
    Handle h = NewHandle(1 + Size{text[0]});
    if (h)
        std::memcpy(*h, text, 1 + std::size_t{text[0]});
    return h;
}

/* Copies the families of the font file open under font_ref into the cache
 * (open and current under cache_map). */
void copy_families(SInt16 font_ref, ConstStr255Param font_file, Handle cache_map)
{
    /* The 'xffl' record holds the file's name in 64 bytes: a longer name is
     * refused, never written past the record. */
    if (font_file[0] >= kXfflSize)
        return;
    const Handle font_map = lg_resource_map_for_refnum(font_ref);
    if (!font_map)
        return;
    use_map(font_map);
    const SInt16 count = lg_resource_count1resources(kFOND);
    for (SInt16 i = 1; i <= count; ++i) {
        use_map(font_map);
        Handle fond = lg_resource_get1indresource(kFOND, i);
        if (!fond)
            continue;
        SInt16 id = 0;
        ResType type = 0;
        Str255 name;
        lg_resource_getresinfo(fond, &id, &type, name);
        use_map(cache_map);
        const UInt8 load = ResLoad;
        ResLoad = 0;
        const bool known = lg_resource_get1resource(kFOND, id) != nullptr;
        ResLoad = load;
        if (known)
            continue;
        Handle xffl = NewHandleClear(kXfflSize);
        if (!xffl)
            continue;
        std::memcpy(*xffl, font_file, 1 + std::size_t{font_file[0]});
        use_map(font_map);
        lg_resource_detachresource(fond);
        use_map(cache_map);
        lg_resource_addresource(fond, kFOND, id, name);
        if (ResErr == noErr) {
            lg_resource_setresattrs(fond, resPurgeable | resChanged);
            HPurge(fond);
            lg_resource_addresource(xffl, kXffl, id, nullptr);
        }
        if (ResErr == noErr) {
            lg_resource_setresattrs(xffl, resPurgeable | resChanged);
            HPurge(xffl);
        } else {
            DisposeHandle(xffl);
        }
    }
}

/* Whether the file of the cache's name may be replaced: there is none, or
 * it is a cache (its type and creator say so). A file of somebody else's
 * that happens to bear the name is left as it is, and there is no cache. */
bool cache_replaceable()
{
    Str63 name;
    std::memcpy(name, cache_name, sizeof name);
    CInfoPBRec pb;
    std::memset(&pb, 0, sizeof pb);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = fonts_vref;
    pb.hFileInfo.ioDirID = fonts_dir;
    const OSErr err = PBGetCatInfoSync(&pb);
    if (err == fnfErr)
        return true;
    if (err != noErr || (pb.hFileInfo.ioFlAttrib & 0x10))
        return false;
    return pb.hFileInfo.ioFlFndrInfo.fdType == kLfch && pb.hFileInfo.ioFlFndrInfo.fdCreator == kCreatorVIRU;
}

SInt16 open_cache(SInt8 permission)
{
    return lg_resource_hopenresfile(fonts_vref, fonts_dir, cache_name, permission);
}

/* Takes the cache out of the chain (it was opened on top of the System
 * map) and hangs it behind the code-resource map. */
void install_cache(SInt16 ref)
{
    Handle map = lg_resource_map_for_refnum(ref);
    if (!map)
        return;
    if (TopMapHndl == map)
        TopMapHndl = lg_resource_next_map(map);
    lg_resource_set_next_map(map, SysMapHndl);
    lg_resource_font_cache_map = map;
    if (ROMMapHndl)
        lg_resource_set_next_map(ROMMapHndl, map);
}

} // namespace

void lg_resource_build_font_cache(Boolean rebuild)
{
    if (!looked_up) {
        looked_up = true;
        const bool in_memory = lg_resource_memres_get_memfile(kLgMemfileSystem, 1, nullptr, nullptr, nullptr);
        have_folder = FindFolder(kOnSystemDisk, kFontsFolder, in_memory, &fonts_vref, &fonts_dir) == noErr;
        if (have_folder)
            lg_resource_font_cache_name(lg_host().display_name(), cache_name);
    }
    if (!have_folder)
        return;
    Saved saved;
    if (lg_resource_font_cache_map) {
        const Handle map = lg_resource_font_cache_map;
        lg_resource_closeresfile(refnum_of_map(map));
        if (saved.current == map)
            saved.current = SysMapHndl;
    }
    TopMapHndl = SysMapHndl;
    use_map(SysMapHndl);

    char *server_fonts = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayServerFonts, &server_fonts, 0);
    Str255 fonts_text;
    lg_base_strc2p(server_fonts ? server_fonts : "", fonts_text);
    Str255 family;
    family[0] = 0;
    lg_host().shape_sys_pref_font_family(family, 0);

    SInt16 ref = -1;
    if (!rebuild) {
        ref = open_cache(fsRdPerm);
        if (ref != -1) {
            const bool keep = same_text(lg_resource_get1resource(kLfch, 0), fonts_text) &&
                              same_text(lg_resource_get1resource(kLsft, 0), family);
            if (!keep) {
                lg_resource_closeresfile(ref);
                ref = -1;
            }
        }
    }
    if (ref == -1) {
        if (!cache_replaceable())
            return;
        (void)HDelete(fonts_vref, fonts_dir, cache_name);
        FSSpec spec;
        OSErr err = FSMakeFSSpec(fonts_vref, fonts_dir, cache_name, &spec);
        if (err == noErr || err == fnfErr) {
            lg_resource_fspcreateresfile(&spec, kCreatorVIRU, kLfch, 0);
            if (ResErr == noErr)
                ref = lg_resource_fspopenresfile(&spec, fsRdWrPerm);
        }
        if (ref == -1)
            return;
        const Handle cache_map = lg_resource_map_for_refnum(ref);
        if (Handle h = pascal_handle(fonts_text))
            lg_resource_addresource(h, kLfch, 0, nullptr);
        if (Handle h = pascal_handle(family))
            lg_resource_addresource(h, kLsft, 0, nullptr);

        Str255 name;
        const UInt8 *image = nullptr;
        SInt32 length = 0;
        for (SInt16 i = 1; lg_resource_memres_get_memfile(kLgMemfileFonts, i, name, &image, &length); ++i) {
            SInt16 font_ref = 0;
            if (lg_files().open_in_memory_file(name, image, length, true, &font_ref) != noErr)
                continue;
            copy_families(font_ref, name, cache_map);
            lg_resource_closeresfile(font_ref);
        }

        CInfoPBRec folder;
        std::memset(&folder, 0, sizeof folder);
        folder.dirInfo.ioVRefNum = fonts_vref;
        folder.dirInfo.ioDrDirID = fonts_dir;
        folder.dirInfo.ioFDirIndex = -1;
        err = PBGetCatInfoSync(&folder);
        if (err != noErr)
            lg_error("Unable to find Fonts folder:\nerr=%d", err);
        const UInt16 items = folder.dirInfo.ioDrNmFls;
        ResLoad = 1;
        lg_resource_setrespurge(true);
        for (UInt16 i = 1; i <= items; ++i) {
            CInfoPBRec item;
            std::memset(&item, 0, sizeof item);
            Str255 item_name;
            item_name[0] = 0;
            item.hFileInfo.ioNamePtr = item_name;
            item.hFileInfo.ioVRefNum = fonts_vref;
            item.hFileInfo.ioDirID = fonts_dir;
            item.hFileInfo.ioFDirIndex = static_cast<SInt16>(i);
            if (PBGetCatInfoSync(&item) != noErr || (item.hFileInfo.ioFlAttrib & 0x10) ||
                item.hFileInfo.ioFlFndrInfo.fdType != kTypeFFIL)
                continue;
            const SInt16 font_ref = lg_resource_hopenresfile(fonts_vref, fonts_dir, item_name, fsRdPerm);
            if (font_ref == -1)
                continue;
            copy_families(font_ref, item_name, cache_map);
            lg_resource_closeresfile(font_ref);
        }
        use_map(cache_map);
        lg_host().shape_font_init();
        lg_resource_closeresfile(ref);
        lg_resource_setrespurge(false);
        TopMapHndl = SysMapHndl;
        ref = open_cache(fsRdPerm);
    }
    if (ref != -1)
        install_cache(ref);
}

Handle lg_resource_get_font(SInt16 family, SInt16 theID)
{
    Saved saved;
    Handle h = lg_resource_getresource(kNFNT, theID);
    if (!h)
        h = lg_resource_getresource(kFONT, theID);
    if (h || !lg_resource_font_cache_map)
        return h;
    const Handle cache = lg_resource_font_cache_map;
    use_map(cache);
    ResLoad = 1;
    if ((h = lg_resource_get1resource(kNFNT, theID)))
        return h;

    Handle xffl = lg_resource_get1resource(kXffl, family);
    if (xffl && *xffl) {
        const Size size = GetHandleSize(xffl);
        const auto *stored = reinterpret_cast<const unsigned char *>(*xffl);
        if (size >= 1 && stored[0] < kXfflSize && size >= 1 + Size{stored[0]}) {
            Str255 file;
            std::memcpy(file, stored, 1 + std::size_t{stored[0]});
            SInt16 font_ref = -1;
            Str255 name;
            const UInt8 *image = nullptr;
            SInt32 length = 0;
            for (SInt16 i = 1; lg_resource_memres_get_memfile(kLgMemfileFonts, i, name, &image, &length); ++i) {
                if (lg_base_plstrcmp(name, file) != 0)
                    continue;
                SInt16 r = 0;
                if (lg_files().open_in_memory_file(name, image, length, true, &r) == noErr)
                    font_ref = r;
                break;
            }
            if (font_ref == -1 && have_folder)
                font_ref = lg_resource_hopenresfile(fonts_vref, fonts_dir, file, fsRdPerm);
            if (font_ref != -1) {
                use_map(lg_resource_map_for_refnum(font_ref));
                Handle font = lg_resource_get1resource(kNFNT, theID);
                if (!font)
                    font = lg_resource_get1resource(kFONT, theID);
                if (font)
                    lg_resource_detachresource(font);
                lg_resource_closeresfile(font_ref);
                if (font) {
                    HNoPurge(font);
                    HUnlock(font);
                    use_map(cache);
                    lg_resource_addresource(font, kNFNT, theID, nullptr);
                    return font;
                }
            }
        }
    }
    use_map(cache);
    if (lg_resource_get1resource(kXfnt, theID)) {
        Handle server = NewHandleClear(kServerFontSize);
        if (server) {
            lg_resource_addresource(server, kNFNT, theID, nullptr);
            return server;
        }
    }
    return nullptr;
}
