// Included first in every browser-build file: the C library's <limits.h>
// defines PAGE_SIZE, which would clash with the game's own constants.
#include <limits.h>
#undef PAGE_SIZE
