/* The File Manager's trap handlers: the parameter-block calls of the OS
 * slots and of _FSDispatch, the FSSpec calls of _HighLevelFSDispatch and
 * the Alias Manager's _AliasDispatch calls. The trap tables hold them. */
#ifndef LORVO_FILES_FILE_TRAPS_H
#define LORVO_FILES_FILE_TRAPS_H

#include <mac/Aliases.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>

/* OS slots. A handler whose slot serves the plain and the HFS form takes
 * the HFS record and reads the HFS-only fields only when ioTrap has 0x200. */
OSErr lg_device_pbopentrap(HParamBlockRec *pb);
OSErr lg_device_pbclosetrap(ParamBlockRec *pb);
OSErr lg_device_pbreadtrap(ParamBlockRec *pb);
OSErr lg_device_pbwritetrap(ParamBlockRec *pb);
OSErr lg_file_pbgetvinfotrap(HParamBlockRec *pb);
OSErr lg_file_pbcreatetrap(HParamBlockRec *pb);
OSErr lg_file_pbdeletetrap(HParamBlockRec *pb);
OSErr lg_file_pbopenrftrap(HParamBlockRec *pb);
OSErr lg_file_pbrenametrap(HParamBlockRec *pb);
OSErr lg_file_pbgetfinfotrap(HParamBlockRec *pb);
OSErr lg_file_pbsetfinfotrap(HParamBlockRec *pb);
OSErr lg_file_pbunmountvol(ParamBlockRec *pb);
OSErr lg_file_pbmountvol(ParamBlockRec *pb);
OSErr lg_file_pballocatetrap(ParamBlockRec *pb);
OSErr lg_file_pbgeteoftrap(ParamBlockRec *pb);
OSErr lg_file_pbseteoftrap(ParamBlockRec *pb);
OSErr lg_file_pbflushvoltrap(ParamBlockRec *pb);
OSErr lg_file_pbgetvoltrap(WDPBRec *pb);
OSErr lg_file_pbsetvoltrap(WDPBRec *pb);
void lg_file_finitqueue();
OSErr lg_file_pbeject(ParamBlockRec *pb);
OSErr lg_file_pbgetfpostrap(ParamBlockRec *pb);
OSErr lg_file_pboffline(ParamBlockRec *pb);
OSErr lg_file_pbsetflocktrap(HParamBlockRec *pb);
OSErr lg_file_pbrstflocktrap(HParamBlockRec *pb);
OSErr lg_file_pbsetfverstrap(HParamBlockRec *pb);
OSErr lg_file_pbsetfpostrap(ParamBlockRec *pb);
OSErr lg_file_pbflushfiletrap(ParamBlockRec *pb);
OSErr lg_file_initfs();

/* _FSDispatch selectors. */
OSErr lg_file_pbopenwdtrap(WDPBRec *pb);
OSErr lg_file_pbclosewdtrap(WDPBRec *pb);
OSErr lg_file_pbcatmovetrap(CMovePBRec *pb);
OSErr lg_file_pbdircreatetrap(HParamBlockRec *pb);
OSErr lg_file_pbgetwdinfotrap(WDPBRec *pb);
OSErr lg_file_pbgetfcbinfotrap(FCBPBRec *pb);
OSErr lg_file_pbgetcatinfotrap(CInfoPBRec *pb);
OSErr lg_file_pbsetcatinfotrap(CInfoPBRec *pb);
OSErr lg_file_pbsetvinfotrap(HParamBlockRec *pb);
OSErr lg_file_pblockrangetrap(ParamBlockRec *pb);
OSErr lg_file_pbunlockrangetrap(ParamBlockRec *pb);
OSErr lg_file_pbcreatefileidreftrap(HParamBlockRec *pb);
OSErr lg_file_pbdeletefileidreftrap(HParamBlockRec *pb);
OSErr lg_file_pbresolvefileidreftrap(HParamBlockRec *pb);
OSErr lg_file_pbexchangefilestrap(HParamBlockRec *pb);
OSErr lg_file_pbcatsearchtrap(CSParam *pb);
OSErr lg_file_pbopendftrap(HParamBlockRec *pb);
OSErr lg_file_pbmakefsspectrap(HParamBlockRec *pb);
OSErr lg_file_pbdtgetpath(DTPBRec *pb);
OSErr lg_file_pbdtaddicontrap(DTPBRec *pb);
OSErr lg_file_pbdtgeticoninfotrap(DTPBRec *pb);
OSErr lg_file_pbdtaddappltrap(DTPBRec *pb);
OSErr lg_file_pbdtsetcommenttrap(DTPBRec *pb);
OSErr lg_file_pbdtgetcommenttrap(DTPBRec *pb);
OSErr lg_file_pbdtgetinfotrap(DTPBRec *pb);
OSErr lg_file_pbdtgeticontrap(DTPBRec *pb);
OSErr lg_file_pbdtgetappltrap(DTPBRec *pb);
OSErr lg_file_pbhgetvolparmstrap(HParamBlockRec *pb);
OSErr lg_file_pbhgetdiraccesstrap(HParamBlockRec *pb);
OSErr lg_file_pbhopendenytrap(HParamBlockRec *pb);
OSErr lg_file_pbhopenrfdenytrap(HParamBlockRec *pb);

/* The emulation's own call that names a file-system kind and gives its
 * operation table. In: ioMisc the kind's number (1, 2 ...; -1 the default;
 * 0 the kind of the volume or drive in ioVRefNum: a volume reference at 0
 * or below, a drive number above). Out: ioNamePtr (a Str255) the kind's
 * long name, ioMisc its table. */
OSErr lg_file_pbgetfsinfo(HParamBlockRec *pb);

/* _HighLevelFSDispatch selectors. */
OSErr lg_file_fsmakefsspec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec *spec);
OSErr lg_file_fspopendf(const FSSpec *spec, SInt8 permission, SInt16 *refNum);
OSErr lg_file_fspopenrf(const FSSpec *spec, SInt8 permission, SInt16 *refNum);
OSErr lg_file_fspcreate(const FSSpec *spec, OSType creator, OSType fileType, ScriptCode script);
OSErr lg_file_fspdircreate(const FSSpec *spec, ScriptCode script, SInt32 *createdDirID);
OSErr lg_file_fspdelete(const FSSpec *spec);
OSErr lg_file_fspgetfinfo(const FSSpec *spec, FInfo *info);
OSErr lg_file_fspsetfinfo(const FSSpec *spec, const FInfo *info);
OSErr lg_file_fspsetflock(const FSSpec *spec);
OSErr lg_file_fsprstflock(const FSSpec *spec);
OSErr lg_file_fsprename(const FSSpec *spec, ConstStr255Param newName);
OSErr lg_file_fspcatmove(const FSSpec *source, const FSSpec *dest);
OSErr lg_file_fspexchangefiles(const FSSpec *source, const FSSpec *dest);

/* _AliasDispatch selectors. */
OSErr lg_alias_findfolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16 *foundVRefNum,
                          SInt32 *foundDirID);
OSErr lg_alias_aliasone(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec *spec);
OSErr lg_alias_newalias(const FSSpec *fromFile, const FSSpec *target, AliasHandle *alias);
OSErr lg_alias_resolvealias(const FSSpec *fromFile, AliasHandle alias, FSSpec *target, Boolean *wasChanged);
OSErr lg_alias_matchalias(const FSSpec *fromFile, UInt32 rulesMask, AliasHandle alias, SInt16 *aliasCount,
                          FSSpecArrayPtr aliasList, Boolean *needsUpdate, AliasFilterUPP filter, void *yourDataPtr);
OSErr lg_alias_updatealias(const FSSpec *fromFile, const FSSpec *target, AliasHandle alias, Boolean *wasChanged);
OSErr lg_alias_getaliasinfo(AliasHandle alias, AliasInfoType index, StringPtr theString);
OSErr lg_alias_newaliasminimal(const FSSpec *target, AliasHandle *alias);
OSErr lg_alias_newaliasminimalfromfullpath(SInt16 fullPathLength, const void *fullPath, ConstStr32Param zoneName,
                                           ConstStr31Param serverName, AliasHandle *alias);
OSErr lg_alias_resolvealiasfile(FSSpec *spec, Boolean resolveAliasChains, Boolean *targetIsFolder,
                                Boolean *wasAliased);

#endif
