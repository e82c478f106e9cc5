// The comparison model: the arena that holds its texts and the raw form of a line.
#include "comparison.h"

#include "fatal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace {

// Asks for huge pages under a large block (a whole left file): in some
// virtual machines every first touch of a small page costs more than reading
// the bytes into it. Only advice; nothing depends on it being taken.
void advise_huge_pages(char* block, size_t len) {
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    if (len < 2 * huge) return;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + len) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

char* TextArena::allocate(size_t len) {
    size_t need = len + 1;
    char* p;
    if (need > page_size / 4) {
        // A large text gets a block of its own, so the current page's room
        // is not wasted.
        pages_.emplace_back(new char[need]);
        held_ += need;
        p = pages_.back().get();
        advise_huge_pages(p, need);
    } else {
        if (need > room_) {
            pages_.emplace_back(new char[page_size]);
            held_ += page_size;
            cursor_ = pages_.back().get();
            room_ = page_size;
        }
        p = cursor_;
        cursor_ += need;
        room_ -= need;
    }
    p[len] = '\0';
    return p;
}

const char* TextArena::store(const char* bytes, size_t len) {
    char* p = allocate(len);
    if (len > 0) std::memcpy(p, bytes, len);
    return p;
}

std::string_view chunk_raw_line(const Chunk& c, int32_t i) {
    PARLOX_ASSERT(i >= 0 && static_cast<size_t>(i) < c.dtext.size());
    auto it = std::lower_bound(c.raw.begin(), c.raw.end(), i,
                               [](const RawLine& r, int32_t line) { return r.line < line; });
    if (it != c.raw.end() && it->line == i) return it->bytes;
    return std::string_view(c.dtext[static_cast<size_t>(i)], static_cast<size_t>(c.tlen[static_cast<size_t>(i)]));
}

