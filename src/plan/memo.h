#pragma once
// The search's memo: an open-addressed table from keys of a fixed number of
// whole values to V. The search asks it tens of millions of times a question,
// nearly always for a key it holds, in no order a cache could follow: so a
// slot holds its hash, key and value together (one cache miss, not three),
// and a lookup is one hash and a short probe, with no allocation per entry.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace quorvel::plan::detail {

template <class V>
class FlatMemo {
    static_assert(std::is_trivially_copyable_v<V>);

public:
    // Every key of this table has `width` values. It is only a cache: past
    // `max_bytes` it is emptied rather than grown, so that memory stays bounded
    // however long the search runs.
    void reset(std::size_t width, std::size_t max_bytes = std::size_t{32} << 20) {
        width_ = width;
        max_bytes_ = max_bytes;
        stride_ = 1 + width_ + (sizeof(V) + 7) / 8;
        size_ = 0;
        slots_ = 0;
        words_.clear();
        grow();
    }

    static std::uint64_t hash(const std::int64_t* key, std::size_t width) {
        std::uint64_t h = 0x9e3779b97f4a7c15ull;
        for (std::size_t i = 0; i < width; ++i) {
            h ^= static_cast<std::uint64_t>(key[i]);
            h *= 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
        }
        return h == 0 ? 1 : h;  // 0 marks an empty slot
    }

    // Whether `key` (h its hash) is kept; if so its value goes to `out`.
    bool find(const std::int64_t* key, std::uint64_t h, V& out) const {
        for (std::size_t i = h & (slots_ - 1);; i = (i + 1) & (slots_ - 1)) {
            const std::uint64_t* slot = &words_[i * stride_];
            if (slot[0] == 0) return false;
            if (slot[0] == h && same(slot + 1, key)) {
                std::memcpy(static_cast<void*>(&out), slot + 1 + width_, sizeof(V));
                return true;
            }
        }
    }

    // Keeps `v` for `key`, which the table does not hold yet.
    void add(const std::int64_t* key, std::uint64_t h, const V& v) {
        if (2 * (size_ + 1) > slots_) {
            if (2 * words_.size() * sizeof(std::uint64_t) > max_bytes_) {
                std::fill(words_.begin(), words_.end(), 0);
                size_ = 0;
            } else {
                grow();
            }
        }
        ++size_;
        put(key, h, &v);
    }

    std::size_t size() const { return size_; }
    // Empties the table and gives its memory back.
    void release() {
        size_ = 0;
        slots_ = 0;
        std::vector<std::uint64_t>().swap(words_);
        grow();
    }

private:
    bool same(const std::uint64_t* a, const std::int64_t* key) const {
        for (std::size_t i = 0; i < width_; ++i)
            if (a[i] != static_cast<std::uint64_t>(key[i])) return false;
        return true;
    }
    // A slot's words: the hash, the key, the value.
    void put(const void* key, std::uint64_t h, const void* v) {
        std::size_t i = h & (slots_ - 1);
        while (words_[i * stride_] != 0) i = (i + 1) & (slots_ - 1);
        std::uint64_t* slot = &words_[i * stride_];
        slot[0] = h;
        if (width_ > 0) std::memcpy(slot + 1, key, width_ * 8);
        std::memcpy(slot + 1 + width_, v, sizeof(V));
    }
    void grow() {
        std::vector<std::uint64_t> old(std::max<std::size_t>(1024, 2 * slots_) * stride_, 0);
        old.swap(words_);
        const std::size_t old_slots = slots_;
        slots_ = words_.size() / stride_;
        for (std::size_t i = 0; i < old_slots; ++i) {
            const std::uint64_t* slot = &old[i * stride_];
            if (slot[0] != 0) put(slot + 1, slot[0], slot + 1 + width_);
        }
    }

    std::size_t width_ = 0, stride_ = 0, size_ = 0, slots_ = 0, max_bytes_ = 0;
    std::vector<std::uint64_t> words_;
};

}  // namespace quorvel::plan::detail
