#include "platform/MallocArenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr int kArenas = 1;
} // namespace

void MallocArenas::limit() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
#endif
}
