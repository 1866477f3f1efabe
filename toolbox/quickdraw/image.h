/* Image transfer between Mac pixel memory and X drawables, through the
 * MIT shared-memory extension when an image is large enough, and the one
 * shared-memory segment of the process carved into image blocks. X objects
 * pass as opaque integers: this header has no X types. */
#ifndef LORVO_QUICKDRAW_IMAGE_H
#define LORVO_QUICKDRAW_IMAGE_H

#include <cstddef>
#include <cstdint>

/* The segment's size once shared memory is on (set up on first use), else
 * 0. Blocks of it: nil when shared memory is off, the size is below 256
 * bytes or no free block is strictly larger. */
std::size_t lg_darudivo_shm_size();
void *lg_darudivo_shm_alloc(std::size_t size);
void lg_darudivo_shm_free(void *address);
int lg_darudivo_shm_valid(const void *address);
/* The segment's shared-memory id (-1 when there is none). */
int lg_darudivo_shm_id();

/* Waits, when the block of the segment holding address has puts the
 * server may not have read yet, until it has read them: what is written
 * into the block afterwards cannot show in what they draw. Nothing to do
 * for the address last found clear while no memory has been sent in place
 * since, which every shape drawn into the same pixels meets. */
struct lg_darudivo_clear_address {
    const void *address;
    unsigned long sends;
};
extern lg_darudivo_clear_address lg_darudivo_shm_clear;
extern unsigned long lg_darudivo_shm_sends_in_place;
void lg_darudivo_shm_await_read_of(const void *address);
inline void lg_darudivo_shm_await_read(const void *address)
{
    if (address != lg_darudivo_shm_clear.address || lg_darudivo_shm_clear.sends != lg_darudivo_shm_sends_in_place)
        lg_darudivo_shm_await_read_of(address);
}
/* Pixel memory of size bytes, 16-byte aligned, in the segment when the
 * display is open, shared memory is on and the segment has room to spare
 * for it; nil otherwise. Given back with lg_darudivo_shm_free. */
void *lg_darudivo_shm_take_pixels(std::size_t size);

/* True when the configuration (display.no_shared_memory beginning with
 * "t" or "T") keeps shared memory off. */
bool lg_shape_shm_switched_off();

/* Image memory for the rest of the back end: a block of the segment when
 * possible, else malloc; freed by lg_shape_imagem_free. Image memory sent
 * by lg_shape_put_bits goes where it lies and stays its owner's; the server
 * reads it when it processes the request, so a write made before then
 * shows in what is drawn, and a block freed before then is not handed out
 * again until the server is known to have read it. */
void *lg_shape_imagem_alloc(std::size_t size);
void lg_shape_imagem_free(void *image);
/* What those two take their blocks from and give them back to, the
 * segment or the C heap. A program may put procedures of its own in these
 * slots (a suite that counts the images made, or that meets an allocation
 * failure the host would not give), passing each call on to the procedure
 * it replaced; never nil. */
extern void *(*lg_shape_imagem_alloc_hook)(std::size_t size);
extern void (*lg_shape_imagem_free_hook)(void *image);

/* Rows sent from memory outside the segment are copied into blocks of it
 * in bands of at most this many bytes (whole rows; one row when a row is
 * longer), each put as soon as it is copied. */
constexpr std::size_t lg_shape_band_bytes = 0x80000;
/* At most this many bytes of such bands wait for the server at once: the
 * next band is copied into a block the server has read, one of the first
 * of the segment, still in the caches. */
constexpr std::size_t lg_shape_bands_in_flight = 4 * lg_shape_band_bytes;

/* Sends the pixels of the rectangle (left, top, right, bottom), in the
 * image's coordinates (the top-left pixel of the memory is (0, 0)), of
 * memory at base (row bytes, depth 1, 8,
 * 16, 24 or 32 matching the drawable's, 32 counting as 24) to the
 * drawable at (dx, dy) with the graphics context gc. 1 when drawn, 0 when
 * the X side cannot do it. */
int lg_shape_put_bits(std::uintptr_t drawable, std::uintptr_t gc, int drawableDepth, const void *base,
                      std::int32_t rowBytes, int depth, const std::int16_t src[4], int dx, int dy);

/* Reads (x, y, width, height) of a drawable into new memory (its row bytes
 * returned); nil when nothing could be read. Freed with
 * lg_shape_free_bits_from_drawable. */
void *lg_shape_get_bits_from_drawable(std::uintptr_t drawable, int x, int y, int width, int height,
                                      std::int32_t *rowBytes);
void lg_shape_free_bits_from_drawable(void *data);

#endif
