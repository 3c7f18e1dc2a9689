#include "engine/core/c_locale.h"

namespace tavrin::engine::core {

ScopedCLocale::ScopedCLocale() {
    cLocale_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // "C" is built into the C library; should it ever fail, the thread keeps its locale.
    if (cLocale_ != static_cast<locale_t>(0)) previous_ = uselocale(cLocale_);
}

ScopedCLocale::~ScopedCLocale() {
    if (cLocale_ == static_cast<locale_t>(0)) return;
    uselocale(previous_);
    freelocale(cLocale_);
}

}  // namespace tavrin::engine::core
