/* What a blank HFS volume needs, whatever its size: the master directory
 * block's signature and attributes (cleanly unmounted), where the
 * allocation bitmap starts, the first catalog ID given to a file or
 * folder, the B-trees' node size and key lengths, the clump in allocation
 * blocks, the share of the volume each B-tree gets at first (1/128), and
 * the smallest volume in 512-byte blocks. The bitmap, the B-trees and the
 * root folder are laid out for the drive when it is formatted. */
resource 'dimg' (0, "Blank HFS volume") {
    word 0x4244,
    word 0x0100,
    word 3,
    long 16,
    word 512,
    word 7,
    word 37,
    word 4,
    word 128,
    word 64
};
