/*
 * Finds a record by walking from the first, since heads store counts, not offsets; i must be below
 * size().
 */
#include "plotfile/hpgl_records.h"

namespace quorlax {

HpglRecord HpglRecordList::At(size_t i) const {
    auto it = begin();
    for (size_t k = 0; k < i; ++k) {
        ++it;
    }
    return *it;
}

}  // namespace quorlax
