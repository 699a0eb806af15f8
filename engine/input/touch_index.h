// Finger id → index of its touch, for the touches that are down: an open table with its room
// made when the input is set up, so that a press or release finds and keeps its entry without
// reaching the heap. It doubles only when more fingers are down at once than it has room for
// (a script may press thousands in one frame), and a look-up stays a probe or two at any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mt {

class TouchIndex {
public:
    explicit TouchIndex(std::size_t room = 32) { slots_.resize(roomFor(room)); }

    // The index kept for `id`, or null.
    const std::size_t* find(int id) const {
        for (std::size_t s = home(id);; s = next(s)) {
            const Slot& e = slots_[s];
            if (!e.used) return nullptr;
            if (e.id == id) return &e.index;
        }
    }
    bool contains(int id) const { return find(id) != nullptr; }

    // Keeps `index` for `id` (in place of what it held).
    void set(int id, std::size_t index) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t s = home(id);; s = next(s)) {
            Slot& e = slots_[s];
            if (!e.used) {
                e = {id, index, true};
                ++count_;
                return;
            }
            if (e.id == id) {
                e.index = index;
                return;
            }
        }
    }

    void erase(int id) {
        std::size_t s = home(id);
        for (;; s = next(s)) {
            if (!slots_[s].used) return;
            if (slots_[s].id == id) break;
        }
        // Later entries of the run move back into the hole when the hole lies on their way.
        for (std::size_t hole = s, t = next(s);; t = next(t)) {
            Slot& e = slots_[t];
            if (!e.used) {
                slots_[hole].used = false;
                break;
            }
            const std::size_t h = home(e.id);
            const bool between = hole <= t ? (hole < h && h <= t) : (hole < h || h <= t);
            if (between) continue;
            slots_[hole] = e;
            hole = t;
        }
        --count_;
    }

    void clear() {
        for (Slot& e : slots_) e.used = false;
        count_ = 0;
    }

    std::size_t size() const { return count_; }

private:
    struct Slot {
        int id = 0;
        std::size_t index = 0;
        bool used = false;
    };

    static std::size_t roomFor(std::size_t n) {
        std::size_t r = 16;
        while (r < n * 2) r *= 2;
        return r;
    }
    std::size_t home(int id) const {
        // Fibonacci hashing spreads neighbouring ids (0, 1, 2 … and 100000 + i) over the table.
        const std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) * 11400714819323198485ull;
        return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
    }
    std::size_t next(std::size_t s) const { return (s + 1) & (slots_.size() - 1); }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& e : old)
            if (e.used) set(e.id, e.index);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace mt
