// Static multicast events: handlers run in subscription order; raising with none does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace mt {

using Subscription = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Subscription subscribe(Handler h) {
        // Handlers added during a raise wait for the next one.
        (raising_ ? added_ : handlers_).push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    // Unsubscribing inside a raise takes effect at once: the removed handler is not called.
    void unsubscribe(Subscription id) {
        for (auto* list : {&handlers_, &added_})
            for (auto& e : *list)
                if (e.id == id) e.id = 0;
        if (raising_ == 0) compact();
    }
    void raise(Args... args) {
        ++raising_;
        for (std::size_t i = 0; i < handlers_.size(); ++i)
            if (handlers_[i].id != 0) handlers_[i].fn(args...);
        if (--raising_ == 0) compact();
    }
    void clear() {
        for (auto* list : {&handlers_, &added_})
            for (auto& e : *list) e.id = 0;
        if (raising_ == 0) compact();
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& e : handlers_) n += e.id != 0;
        for (auto& e : added_) n += e.id != 0;
        return n;
    }
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        Subscription id;
        Handler fn;
    };
    void compact() {
        std::erase_if(handlers_, [](const Entry& e) { return e.id == 0; });
        for (auto& e : added_)
            if (e.id != 0) handlers_.push_back(std::move(e));
        added_.clear();
    }
    std::vector<Entry> handlers_;
    std::vector<Entry> added_;
    Subscription lastId_ = 0;
    int raising_ = 0;
};

}  // namespace mt
