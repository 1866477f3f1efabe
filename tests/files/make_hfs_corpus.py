#!/usr/bin/env python3
"""Makes the corpus of the HFS image fuzz target from hformat images:
sound ones and damaged ones, each written as a sparse image (a big-endian
block count, then block number and 512 bytes for every block that is not
all zeros). Needs hfsutils. Usage: make_hfs_corpus.py corpus-directory"""
import os, struct, subprocess, sys, tempfile

out_dir = sys.argv[1]
work = tempfile.mkdtemp()
env = dict(os.environ, HOME=work)

def sh(cmd):
    subprocess.run(cmd, shell=True, check=True, env=env, cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def hformat(blocks, extra=""):
    path = os.path.join(work, "img")
    with open(path, "wb") as f:
        f.truncate(blocks * 512)
    sh("hformat -l Fuzz img " + extra)
    return path

def read(path):
    with open(path, "rb") as f:
        return bytearray(f.read())

def save(name, image, count=None):
    count = len(image) // 512 if count is None else count
    out = bytearray(struct.pack(">I", count))
    for n in range(len(image) // 512):
        block = image[n * 512:(n + 1) * 512]
        if any(block):
            out += struct.pack(">I", n) + block
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(out)

def u16(b, at):
    return struct.unpack_from(">H", b, at)[0]

def put16(b, at, v):
    struct.pack_into(">H", b, at, v & 0xFFFF)

def put32(b, at, v):
    struct.pack_into(">I", b, at, v & 0xFFFFFFFF)

def catalog_offset(b):
    mdb = 1024
    ab = struct.unpack_from(">I", b, mdb + 20)[0]
    start = u16(b, mdb + 28)
    return (start + u16(b, mdb + 150) * (ab // 512)) * 512

empty = read(hformat(1600))
save("empty", empty)

path = hformat(1600)
with open(os.path.join(work, "data"), "wb") as f:
    f.write(bytes(range(256)) * 6)
sh("hmount img && hmkdir Folder && hcopy -r data :Folder:one && hcopy -r data :two"
   " && hattrib -t TEXT -c ttxt :two && humount")
full = read(path)
save("files", full)
cat = catalog_offset(full)

def damaged(name, change, count=None):
    b = bytearray(full)
    change(b)
    save(name, b, count)

damaged("truncated", lambda b: None, 100)
damaged("signature", lambda b: put16(b, 1024, 0x4848))
damaged("no_block_size", lambda b: put32(b, 1024 + 20, 0))
damaged("blocks_past_end", lambda b: put16(b, 1024 + 18, 0xFFFF))
damaged("header_offset", lambda b: put16(b, cat + 510, 400))
damaged("records_past_node", lambda b: put16(b, cat + 512 + 10, 250))
damaged("root_is_header", lambda b: put32(b, cat + 14 + 2, 0))
damaged("leaf_loop", lambda b: put32(b, cat + 512, 1))
damaged("key_too_long", lambda b: b.__setitem__(cat + 512 + 14, 0xFF))
damaged("depth_deep", lambda b: put16(b, cat + 14, 9))
damaged("bitmap_empty", lambda b: b.__setitem__(slice(3 * 512, 4 * 512), bytes(512)))
damaged("extent_past_volume", lambda b: put16(b, 1024 + 150, 0xFFF0))

def partitioned():
    blocks, first = 2000, 64
    path = os.path.join(work, "img")
    b = bytearray(blocks * 512)
    put16(b, 0, 0x4552); put16(b, 2, 512); put32(b, 4, blocks)
    for i, (start, count, kind) in enumerate([(1, first - 1, b"Apple_partition_map"),
                                               (first, blocks - first, b"Apple_HFS")]):
        at = 512 * (i + 1)
        put16(b, at, 0x504D); put32(b, at + 4, 2); put32(b, at + 8, start); put32(b, at + 12, count)
        b[at + 48:at + 48 + len(kind)] = kind
    with open(path, "wb") as f:
        f.write(b)
    sh("hformat -l Fuzz img 1")
    return read(path)

part = partitioned()
save("partitioned", part)
huge = bytearray(part)
put32(huge, 512 + 4, 0x7FFFFFFF)
save("map_count_huge", huge)
bad_part = bytearray(part)
put32(bad_part, 1024 + 8, 0xFFFFFF00)
save("partition_past_end", bad_part)
