/* The records that the file systems keep on disk and in side files, each
 * declared once as a layout of big-endian fields: the reader and the writer
 * of a record both go through its layout, never through offsets of their
 * own. Layouts are copied in and out of the bytes (lg::load, lg::store);
 * native records never hold them. */
#ifndef LORVO_FILES_DISK_LAYOUTS_H
#define LORVO_FILES_DISK_LAYOUTS_H

#include "toolbox/core/bigendian.h"

#include <mac/Files.h>

#include <cstddef>

namespace lg_layout {

using lg::BE;

/* ---- Finder information (16 bytes each) ----------------------------------- */

struct finfo {
    BE<UInt32> type;
    BE<UInt32> creator;
    BE<UInt16> flags;
    BE<SInt16> location_v, location_h;
    BE<SInt16> folder;
};
static_assert(sizeof(finfo) == 16 && offsetof(finfo, flags) == 8 && offsetof(finfo, folder) == 14);

struct fxinfo {
    BE<SInt16> icon_id;
    BE<SInt16> unused[3];
    SInt8 script;
    SInt8 xflags;
    BE<SInt16> comment;
    BE<SInt32> put_away;
};
static_assert(sizeof(fxinfo) == 16 && offsetof(fxinfo, script) == 8 && offsetof(fxinfo, comment) == 10 &&
              offsetof(fxinfo, put_away) == 12);

struct dinfo {
    BE<SInt16> rect_top, rect_left, rect_bottom, rect_right;
    BE<UInt16> flags;
    BE<SInt16> location_v, location_h;
    BE<SInt16> view;
};
static_assert(sizeof(dinfo) == 16 && offsetof(dinfo, flags) == 8 && offsetof(dinfo, view) == 14);

struct dxinfo {
    BE<SInt16> scroll_v, scroll_h;
    BE<SInt32> open_chain;
    SInt8 script;
    SInt8 xflags;
    BE<SInt16> comment;
    BE<SInt32> put_away;
};
static_assert(sizeof(dxinfo) == 16 && offsetof(dxinfo, open_chain) == 4 && offsetof(dxinfo, script) == 8 &&
              offsetof(dxinfo, comment) == 10 && offsetof(dxinfo, put_away) == 12);

inline void decode_finfo(const UInt8 *p, FInfo &f)
{
    const auto b = lg::load<finfo>(p);
    f.fdType = b.type;
    f.fdCreator = b.creator;
    f.fdFlags = b.flags;
    f.fdLocation.v = b.location_v;
    f.fdLocation.h = b.location_h;
    f.fdFldr = b.folder;
}

inline void encode_finfo(UInt8 *p, const FInfo &f)
{
    finfo b;
    b.type = f.fdType;
    b.creator = f.fdCreator;
    b.flags = f.fdFlags;
    b.location_v = f.fdLocation.v;
    b.location_h = f.fdLocation.h;
    b.folder = f.fdFldr;
    lg::store(p, b);
}

inline void decode_fxinfo(const UInt8 *p, FXInfo &f)
{
    const auto b = lg::load<fxinfo>(p);
    f.fdIconID = b.icon_id;
    for (int i = 0; i < 3; ++i)
        f.fdUnused[i] = b.unused[i];
    f.fdScript = b.script;
    f.fdXFlags = b.xflags;
    f.fdComment = b.comment;
    f.fdPutAway = b.put_away;
}

inline void encode_fxinfo(UInt8 *p, const FXInfo &f)
{
    fxinfo b;
    b.icon_id = f.fdIconID;
    for (int i = 0; i < 3; ++i)
        b.unused[i] = f.fdUnused[i];
    b.script = f.fdScript;
    b.xflags = f.fdXFlags;
    b.comment = f.fdComment;
    b.put_away = f.fdPutAway;
    lg::store(p, b);
}

inline void decode_dinfo(const UInt8 *p, DInfo &d)
{
    const auto b = lg::load<dinfo>(p);
    d.frRect.top = b.rect_top;
    d.frRect.left = b.rect_left;
    d.frRect.bottom = b.rect_bottom;
    d.frRect.right = b.rect_right;
    d.frFlags = b.flags;
    d.frLocation.v = b.location_v;
    d.frLocation.h = b.location_h;
    d.frView = b.view;
}

inline void encode_dinfo(UInt8 *p, const DInfo &d)
{
    dinfo b;
    b.rect_top = d.frRect.top;
    b.rect_left = d.frRect.left;
    b.rect_bottom = d.frRect.bottom;
    b.rect_right = d.frRect.right;
    b.flags = d.frFlags;
    b.location_v = d.frLocation.v;
    b.location_h = d.frLocation.h;
    b.view = d.frView;
    lg::store(p, b);
}

inline void decode_dxinfo(const UInt8 *p, DXInfo &d)
{
    const auto b = lg::load<dxinfo>(p);
    d.frScroll.v = b.scroll_v;
    d.frScroll.h = b.scroll_h;
    d.frOpenChain = b.open_chain;
    d.frScript = b.script;
    d.frXFlags = b.xflags;
    d.frComment = b.comment;
    d.frPutAway = b.put_away;
}

inline void encode_dxinfo(UInt8 *p, const DXInfo &d)
{
    dxinfo b;
    b.scroll_v = d.frScroll.v;
    b.scroll_h = d.frScroll.h;
    b.open_chain = d.frOpenChain;
    b.script = d.frScript;
    b.xflags = d.frXFlags;
    b.comment = d.frComment;
    b.put_away = d.frPutAway;
    lg::store(p, b);
}

/* ---- AppleDouble and AppleSingle ------------------------------------------ */

/* The fixed header, then count entries. */
struct ad_header {
    BE<UInt32> magic;
    BE<UInt32> version;
    UInt8 filler[16];
    BE<UInt16> count;
};
static_assert(sizeof(ad_header) == 26 && offsetof(ad_header, version) == 4 && offsetof(ad_header, filler) == 8 &&
              offsetof(ad_header, count) == 24);

struct ad_entry {
    BE<UInt32> id;
    BE<UInt32> offset;
    BE<UInt32> length;
};
static_assert(sizeof(ad_entry) == 12 && offsetof(ad_entry, offset) == 4 && offsetof(ad_entry, length) == 8);

/* Entry 8: the dates, in the header version's epoch. */
struct ad_dates {
    BE<UInt32> create, modify, backup, access;
};
static_assert(sizeof(ad_dates) == 16 && offsetof(ad_dates, modify) == 4 && offsetof(ad_dates, backup) == 8 &&
              offsetof(ad_dates, access) == 12);

/* Entry 9: the Finder information of a file, or of a folder. */
struct ad_finder_file {
    finfo info;
    fxinfo extended;
};
struct ad_finder_folder {
    dinfo info;
    dxinfo extended;
};
static_assert(sizeof(ad_finder_file) == 32 && sizeof(ad_finder_folder) == 32);

/* Entry 10: the attribute word; bit 0 the lock. */
struct ad_attributes {
    BE<UInt32> flags;
};
static_assert(sizeof(ad_attributes) == 4);

/* ---- HFS ---------------------------------------------------------------------- */

/* Three extents: a first allocation block and a count each; a zero count
 * ends the record. */
struct hfs_extent_record {
    struct extent {
        BE<UInt16> start;
        BE<UInt16> count;
    } extents[3];
};
static_assert(sizeof(hfs_extent_record) == 12);

/* The master directory block (block 2, and its copy in the block before
 * the last); the block's bytes behind it are kept as they are. */
struct hfs_mdb {
    BE<UInt16> signature;
    BE<UInt32> cr_date;
    BE<UInt32> ls_mod;
    BE<UInt16> atrb;
    BE<UInt16> nm_fls;
    BE<UInt16> vbm_st;
    BE<UInt16> alloc_ptr;
    BE<UInt16> nm_al_blks;
    BE<UInt32> al_blk_siz;
    BE<UInt32> clp_siz;
    BE<UInt16> al_bl_st;
    BE<UInt32> nxt_cnid;
    BE<UInt16> free_bks;
    UInt8 name[28];
    BE<UInt32> vol_bkup;
    BE<UInt16> v_seq_num;
    BE<UInt32> wr_cnt;
    BE<UInt32> xt_clp_siz;
    BE<UInt32> ct_clp_siz;
    BE<UInt16> nm_rt_dirs;
    BE<UInt32> fil_cnt;
    BE<UInt32> dir_cnt;
    UInt8 finder_info[32];
    UInt8 embed[6];
    BE<UInt32> xt_fl_size;
    hfs_extent_record xt_ext_rec;
    BE<UInt32> ct_fl_size;
    hfs_extent_record ct_ext_rec;
};
static_assert(sizeof(hfs_mdb) == 162);
static_assert(offsetof(hfs_mdb, cr_date) == 2 && offsetof(hfs_mdb, ls_mod) == 6 && offsetof(hfs_mdb, atrb) == 10 &&
              offsetof(hfs_mdb, nm_fls) == 12 && offsetof(hfs_mdb, vbm_st) == 14 && offsetof(hfs_mdb, alloc_ptr) == 16 &&
              offsetof(hfs_mdb, nm_al_blks) == 18 && offsetof(hfs_mdb, al_blk_siz) == 20 &&
              offsetof(hfs_mdb, clp_siz) == 24 && offsetof(hfs_mdb, al_bl_st) == 28 &&
              offsetof(hfs_mdb, nxt_cnid) == 30 && offsetof(hfs_mdb, free_bks) == 34 && offsetof(hfs_mdb, name) == 36);
static_assert(offsetof(hfs_mdb, vol_bkup) == 64 && offsetof(hfs_mdb, v_seq_num) == 68 &&
              offsetof(hfs_mdb, wr_cnt) == 70 && offsetof(hfs_mdb, xt_clp_siz) == 74 &&
              offsetof(hfs_mdb, ct_clp_siz) == 78 && offsetof(hfs_mdb, nm_rt_dirs) == 82 &&
              offsetof(hfs_mdb, fil_cnt) == 84 && offsetof(hfs_mdb, dir_cnt) == 88 &&
              offsetof(hfs_mdb, finder_info) == 92 && offsetof(hfs_mdb, embed) == 124 &&
              offsetof(hfs_mdb, xt_fl_size) == 130 && offsetof(hfs_mdb, xt_ext_rec) == 134 &&
              offsetof(hfs_mdb, ct_fl_size) == 146 && offsetof(hfs_mdb, ct_ext_rec) == 150);

/* The head of a catalog key: its length (the bytes behind this one), a
 * reserved byte, the parent's ID; the name, a Pascal string of at most 31
 * characters, follows. */
struct hfs_catalog_key {
    UInt8 length;
    UInt8 reserved;
    BE<UInt32> parent;
    UInt8 name_length;
};
static_assert(sizeof(hfs_catalog_key) == 7 && offsetof(hfs_catalog_key, parent) == 2 &&
              offsetof(hfs_catalog_key, name_length) == 6);

/* An extents-overflow key: the fork (0 data, 0xFF resource), the file and
 * the fork's first allocation block the record maps. */
struct hfs_extents_key {
    UInt8 length;
    UInt8 fork;
    BE<UInt32> file;
    BE<UInt16> start;
};
static_assert(sizeof(hfs_extents_key) == 8 && offsetof(hfs_extents_key, file) == 2 &&
              offsetof(hfs_extents_key, start) == 6);

/* A fork's first allocation block and its logical and physical lengths in
 * a file record. */
struct hfs_fork_lengths {
    BE<UInt16> first_block;
    BE<UInt32> logical;
    BE<UInt32> physical;
};
static_assert(sizeof(hfs_fork_lengths) == 10);

struct hfs_file_record {
    UInt8 type;
    UInt8 reserved;
    UInt8 flags;
    UInt8 file_type;
    finfo user;
    BE<UInt32> id;
    hfs_fork_lengths data;
    hfs_fork_lengths resource;
    BE<UInt32> cr_dat;
    BE<UInt32> md_dat;
    BE<UInt32> bk_dat;
    fxinfo finder;
    BE<UInt16> clump;
    hfs_extent_record data_extents;
    hfs_extent_record resource_extents;
    BE<UInt32> reserved2;
};
static_assert(sizeof(hfs_file_record) == 102);
static_assert(offsetof(hfs_file_record, flags) == 2 && offsetof(hfs_file_record, user) == 4 &&
              offsetof(hfs_file_record, id) == 20 && offsetof(hfs_file_record, data) == 24 &&
              offsetof(hfs_file_record, resource) == 34 && offsetof(hfs_file_record, cr_dat) == 44 &&
              offsetof(hfs_file_record, md_dat) == 48 && offsetof(hfs_file_record, bk_dat) == 52 &&
              offsetof(hfs_file_record, finder) == 56 && offsetof(hfs_file_record, clump) == 72 &&
              offsetof(hfs_file_record, data_extents) == 74 && offsetof(hfs_file_record, resource_extents) == 86 &&
              offsetof(hfs_file_record, reserved2) == 98);

struct hfs_folder_record {
    UInt8 type;
    UInt8 reserved;
    BE<UInt16> flags;
    BE<UInt16> valence;
    BE<UInt32> id;
    BE<UInt32> cr_dat;
    BE<UInt32> md_dat;
    BE<UInt32> bk_dat;
    dinfo user;
    dxinfo finder;
    UInt8 reserved2[16];
};
static_assert(sizeof(hfs_folder_record) == 70);
static_assert(offsetof(hfs_folder_record, flags) == 2 && offsetof(hfs_folder_record, valence) == 4 &&
              offsetof(hfs_folder_record, id) == 6 && offsetof(hfs_folder_record, cr_dat) == 10 &&
              offsetof(hfs_folder_record, md_dat) == 14 && offsetof(hfs_folder_record, bk_dat) == 18 &&
              offsetof(hfs_folder_record, user) == 22 && offsetof(hfs_folder_record, finder) == 38 &&
              offsetof(hfs_folder_record, reserved2) == 54);

/* A thread record: the parent and the name of the folder or file it
 * leads to. */
struct hfs_thread_record {
    UInt8 type;
    UInt8 reserved;
    UInt8 reserved2[8];
    BE<UInt32> parent;
    UInt8 name[32];
};
static_assert(sizeof(hfs_thread_record) == 46 && offsetof(hfs_thread_record, parent) == 10 &&
              offsetof(hfs_thread_record, name) == 14);

} // namespace lg_layout

#endif
