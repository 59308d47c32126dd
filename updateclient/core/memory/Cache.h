#pragma once

#include "platform/kelm_core/Exception.h"

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace kelm::core::memory {

// A pool of items copied from a prototype. acquire() hands out the most recently returned item
// (or a new copy when none is free; there is no upper bound); release() takes it back.
template <typename Item> class Cache {
public:
    static constexpr std::size_t InitialItems = 4;

    explicit Cache(std::unique_ptr<Item> prototype);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    virtual ~Cache() = default;

    Item* acquire();
    // Returns an item; throws kelm::core::Exception "Cache: item not found" for an item that is
    // not in use, and changes nothing then.
    void release(Item* item);
    // Takes an item back and puts a fresh copy of the prototype in its place, for an item whose
    // state can no longer be trusted.
    void replace(Item* item);

    const Item& prototype() const { return *m_prototype; }
    std::size_t freeCount() const;
    std::size_t inUseCount() const;

private:
    std::unique_ptr<Item> takeBack(Item* item);

    std::unique_ptr<Item> m_prototype;
    std::list<std::unique_ptr<Item>> m_free;
    std::map<const Item*, std::unique_ptr<Item>> m_inUse;
    mutable std::mutex m_mutex;
};

template <typename Item>
Cache<Item>::Cache(std::unique_ptr<Item> prototype) : m_prototype(std::move(prototype))
{
    for (std::size_t i = 0; i < InitialItems; ++i) {
        m_free.push_back(std::make_unique<Item>(*m_prototype));
    }
}

template <typename Item> Item* Cache<Item>::acquire()
{
    std::lock_guard lock(m_mutex);
    std::unique_ptr<Item> item;
    if (m_free.empty()) {
        item = std::make_unique<Item>(*m_prototype);
    } else {
        item = std::move(m_free.front());
        m_free.pop_front();
    }
    Item* raw = item.get();
    m_inUse.emplace(raw, std::move(item));
    return raw;
}

template <typename Item> std::unique_ptr<Item> Cache<Item>::takeBack(Item* item)
{
    auto found = m_inUse.find(item);
    if (found == m_inUse.end()) {
        throw Exception("Cache: item not found");
    }
    std::unique_ptr<Item> owned = std::move(found->second);
    m_inUse.erase(found);
    return owned;
}

template <typename Item> void Cache<Item>::release(Item* item)
{
    std::lock_guard lock(m_mutex);
    m_free.push_front(takeBack(item));
}

template <typename Item> void Cache<Item>::replace(Item* item)
{
    std::unique_ptr<Item> old; // finalised outside the pool's lock
    std::lock_guard lock(m_mutex);
    if (m_inUse.find(item) == m_inUse.end()) {
        throw Exception("Cache: item not found");
    }
    auto fresh = std::make_unique<Item>(*m_prototype);
    old = takeBack(item);
    m_free.push_front(std::move(fresh));
}

template <typename Item> std::size_t Cache<Item>::freeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_free.size();
}

template <typename Item> std::size_t Cache<Item>::inUseCount() const
{
    std::lock_guard lock(m_mutex);
    return m_inUse.size();
}

} // namespace kelm::core::memory
