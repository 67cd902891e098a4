#include "Messages/MarkdownArena.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kAlignment = 16;
//! The first block of a thread; later blocks double until one holds a whole parse.
constexpr std::size_t kFirstBlock = 64 * 1024;
//! A block this large or smaller is kept for the next parse.
constexpr std::size_t kKeptBlock = 4 * 1024 * 1024;
//! Allocations from this size on (a long document's buffers) come from the system, so that
//! growing them never leaves copies behind in the block.
constexpr std::size_t kLarge = 64 * 1024;
constexpr std::size_t kInBlock = SIZE_MAX;
//! Texts longer than this are parsed on the system's memory.
constexpr qsizetype kLongText = 256 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressChecked = true;
#elif defined(__has_feature)
constexpr bool kAddressChecked = __has_feature(address_sanitizer);
#else
constexpr bool kAddressChecked = false;
#endif

//! Stands before every allocation; `slot` is its place among the system allocations.
struct Header {
    std::size_t size;
    std::size_t slot;
};
static_assert(sizeof(Header) == kAlignment);

struct Block {
    std::unique_ptr<std::byte[]> data;
    std::size_t size = 0;
};

struct State {
    //! The last block is the one being filled, from `cursor` up to `limit`.
    std::vector<Block> blocks;
    std::byte* cursor = nullptr;
    std::byte* limit = nullptr;
    //! The newest allocation of the last block, which may grow or give its room back in place.
    Header* newest = nullptr;
    std::vector<void*> large;
    int scopes = 0;
    //! Every allocation of this scope comes from the system.
    bool direct = false;
};

thread_local State state;

//! As cmark-gfm's own allocator does when the system has no memory left.
[[noreturn]] void exhausted() {
    std::abort();
}

std::size_t footprint(std::size_t size) {
    return sizeof(Header) + ((size + kAlignment - 1) & ~(kAlignment - 1));
}

std::byte* start(Header* header) {
    return reinterpret_cast<std::byte*>(header);
}

void* fromSystem(std::size_t size, bool zeroed) {
    void* base =
        zeroed ? std::calloc(1, sizeof(Header) + size) : std::malloc(sizeof(Header) + size);
    if (!base)
        exhausted();
    auto* header = static_cast<Header*>(base);
    *header = {size, state.large.size()};
    state.large.push_back(base);
    return header + 1;
}

void startBlock(std::size_t size) {
    state.blocks.push_back({std::make_unique_for_overwrite<std::byte[]>(size), size});
    state.cursor = state.blocks.back().data.get();
    state.limit = state.cursor + size;
}

//! Whether `need` more bytes fit in the block being filled.
bool fits(std::size_t need) {
    return std::size_t(state.limit - state.cursor) >= need;
}

// The parser allocates a few thousand times per message: the common case is a bump of the
// cursor, kept inline.
inline void* allocate(std::size_t size, bool zeroed) {
    if (size >= kLarge || state.direct) [[unlikely]]
        return fromSystem(size, zeroed);
    const std::size_t need = footprint(size);
    if (!fits(need)) [[unlikely]]
        startBlock(state.blocks.empty() ? kFirstBlock : 2 * state.blocks.back().size);
    auto* header = reinterpret_cast<Header*>(state.cursor);
    *header = {size, kInBlock};
    state.cursor += need;
    state.newest = header;
    void* memory = header + 1;
    if (zeroed)
        std::memset(memory, 0, size);
    return memory;
}

void* arenaCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size)
        exhausted();
    return allocate(count * size, true);
}

void* arenaRealloc(void* memory, std::size_t size) {
    if (!memory)
        return allocate(size, false);
    Header* header = static_cast<Header*>(memory) - 1;
    if (header->slot != kInBlock) {
        auto* moved = static_cast<Header*>(std::realloc(header, sizeof(Header) + size));
        if (!moved)
            exhausted();
        moved->size = size;
        state.large[moved->slot] = moved;
        return moved + 1;
    }
    if (header == state.newest && size < kLarge &&
        std::size_t(state.limit - start(header)) >= footprint(size)) {
        state.cursor = start(header) + footprint(size);
        header->size = size;
        return memory;
    }
    void* moved = allocate(size, false);
    std::memcpy(moved, memory, std::min(header->size, size));
    return moved;
}

void arenaFree(void* memory) {
    if (!memory)
        return;
    Header* header = static_cast<Header*>(memory) - 1;
    if (header->slot != kInBlock) {
        state.large[header->slot] = nullptr;
        std::free(header);
    } else if (header == state.newest) {
        state.cursor = start(header);
        state.newest = nullptr;
    }
}

//! Everything goes back; the largest block stays for the next parse unless it is huge.
void release() {
    for (void* memory : state.large)
        std::free(memory);
    state.large.clear();
    if (!state.blocks.empty()) {
        Block kept = std::move(state.blocks.back());
        state.blocks.clear();
        if (kept.size <= kKeptBlock)
            state.blocks.push_back(std::move(kept));
    }
    state.cursor = state.blocks.empty() ? nullptr : state.blocks.back().data.get();
    state.limit = state.blocks.empty() ? nullptr : state.cursor + state.blocks.back().size;
    state.newest = nullptr;
    state.direct = false;
}

} // namespace

MarkdownArena::MarkdownArena(qsizetype length) {
    // Under AddressSanitizer every buffer of the parser comes from the system on its own, so that
    // the checker sees a read or write past any one of them.
    if (state.scopes++ == 0)
        state.direct = kAddressChecked || length > kLongText;
}

MarkdownArena::~MarkdownArena() {
    if (--state.scopes == 0)
        release();
}

cmark_mem* MarkdownArena::allocator() {
    static cmark_mem memory{&arenaCalloc, &arenaRealloc, &arenaFree};
    return &memory;
}
