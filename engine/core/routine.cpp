#include "engine/core/routine.h"

#include <new>
#include <vector>

namespace mt::detail {

namespace {

constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are kept; larger ones go to the heap

// Set once this thread's lists are gone: a routine that ends later (one held by an object that
// outlives the thread's own storage, destroyed at exit) goes to the heap directly.
thread_local bool listsGone = false;

struct FreeFrames {
    std::vector<void*> lists[kClasses];
    ~FreeFrames() {
        listsGone = true;
        for (auto& list : lists)
            for (void* p : list) ::operator delete(p);
    }
};

FreeFrames& freeFrames() {
    thread_local FreeFrames frames;
    return frames;
}

std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* allocateRoutineFrame(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c >= kClasses || listsGone) return ::operator new(size);
    auto& list = freeFrames().lists[c];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // Room in the list for this frame's return, made now rather than when it ends.
    list.reserve(list.capacity() + 1);
    return ::operator new(c * kGrain);
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = classOf(size);
    if (c >= kClasses || listsGone) return ::operator delete(frame);
    auto& list = freeFrames().lists[c];
    if (list.size() < list.capacity()) {
        list.push_back(frame);
        return;
    }
    ::operator delete(frame);
}

}  // namespace mt::detail
