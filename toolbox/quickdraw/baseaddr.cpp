/* The table of pixel base addresses mirrored by X drawables. */
#include "toolbox/quickdraw/quickdraw.h"

#include "toolbox/core/host.h"

Object *lg_qd_drawable_table = nullptr;
lg_qd_drawable_cache_entry lg_qd_drawable_cache = {0, nullptr, nullptr};

/* The table lives in this object: wherever it can hold an entry, the
 * Memory Manager tells it of every pointer disposed of. */
[[maybe_unused]] static const bool told_of_disposed_pointers =
    (lg_memory_pointer_disposed_hook = lg_qd_remove_baseaddr, true);

void lg_qd_remove_baseaddr(const void *baseAddr)
{
    /* Called for every pointer the Memory Manager frees: most are no pixel
     * base, and before QuickDraw starts there is no table at all. */
    if (!lg_qd_drawable_table)
        return;
    const auto key = reinterpret_cast<lg_ht_key>(baseAddr);
    auto *drawable = static_cast<lg_shape_drawable *>(lg_ht_value_for_key(lg_qd_drawable_table, key));
    if (!drawable)
        return;
    lg_ht_remove_key(lg_qd_drawable_table, key);
    if (lg_qd_drawable_cache.base == key)
        lg_qd_drawable_cache = {0, nullptr, nullptr};
    lg_shape_drawable_free(drawable);
}

void lg_qd_new_port_info(const void *baseAddr, lg_shape_drawable *drawable)
{
    if (!lg_qd_drawable_table)
        return;
    const auto key = reinterpret_cast<lg_ht_key>(baseAddr);
    lg_ht_remove_key(lg_qd_drawable_table, key);
    lg_ht_insert_key_value(lg_qd_drawable_table, key, drawable);
    if (lg_qd_drawable_cache.base == key)
        lg_qd_drawable_cache = {0, nullptr, nullptr};
}

lg_shape_drawable *lg_qd_drawable_for_base(const void *baseAddr)
{
    if (!lg_qd_drawable_table)
        return nullptr;
    /* Every shape drawn into memory asks for the same address: the answer,
     * a drawable or none, holds until the entry for it changes (which
     * clears the cache) or the table is another one. */
    const auto key = reinterpret_cast<lg_ht_key>(baseAddr);
    if (lg_qd_drawable_cache.base == key && lg_qd_drawable_cache.table == lg_qd_drawable_table)
        return lg_qd_drawable_cache.drawable;
    auto *drawable = static_cast<lg_shape_drawable *>(lg_ht_value_for_key(lg_qd_drawable_table, key));
    lg_qd_drawable_cache = {key, drawable, lg_qd_drawable_table};
    return drawable;
}
