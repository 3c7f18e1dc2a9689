// Number text in the "C" locale whatever locale the process runs in.
// Element sets, JSON and the other file formats write "1.5" with a point; a process locale that uses a
// comma must not change what sscanf, strtod or snprintf read and write while one of these lives.
#pragma once
#include <locale.h>

namespace tavrin::engine::core {

// Switches the calling thread to the "C" locale for the scope's life and back afterwards.
class ScopedCLocale {
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t cLocale_ = static_cast<locale_t>(0);
    locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace tavrin::engine::core
