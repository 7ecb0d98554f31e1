#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace quorlax {

// Drawing record types produced by the reader.
inline constexpr int32_t RecDraw = 20;
inline constexpr int32_t RecMove = 21;
inline constexpr int32_t RecNewPage = 22;
inline constexpr int32_t RecLineType = 23;
inline constexpr int32_t RecSelectPen = 24;

// Gives lists of several megabytes their own mapping in large pages where the system offers
// them: a plot file's records are written once from start to end, and taking that memory a
// small page at a time costs more than reading the file.
template <typename T>
struct LargeListAllocator {
    using value_type = T;
    static constexpr size_t kLargeBytes = size_t{4} << 20;

    LargeListAllocator() = default;
    template <typename U>
    LargeListAllocator(const LargeListAllocator<U>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBytes) {
            void* p =
                ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) {
                throw std::bad_alloc();
            }
            ::madvise(p, bytes, MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBytes) {
            ::munmap(p, bytes);
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }
    // Values appended in bulk are written by the caller right away: growing the list leaves
    // them uninitialised instead of clearing them first.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const LargeListAllocator&, const LargeListAllocator&) { return true; }
};

// One drawing record as seen by its users: a type and its values.
struct HpglRecord {
    int32_t type = 0;
    std::span<const int32_t> values;
};

// The reader's record list, kept as two flat arrays (record heads and all values one after
// the other) so that hundreds of thousands of records cost no heap object each. Only the last
// record can grow.
class HpglRecordList {
  public:
    class const_iterator {
      public:
        using value_type = HpglRecord;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        HpglRecord operator*() const {
            const Head& h = list_->heads_[index_];
            return {h.type, std::span<const int32_t>(list_->values_.data() + first_, h.count)};
        }
        const_iterator& operator++() {
            first_ += list_->heads_[index_].count;
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }

      private:
        friend class HpglRecordList;
        const_iterator(const HpglRecordList* list, size_t index, size_t first)
            : list_(list), index_(index), first_(first) {}
        const HpglRecordList* list_ = nullptr;
        size_t index_ = 0;
        size_t first_ = 0;
    };

    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, heads_.size(), values_.size()}; }
    size_t size() const { return heads_.size(); }
    bool empty() const { return heads_.empty(); }
    // Total number of values held by all records.
    size_t ValueCount() const { return values_.size(); }
    // The values from the first-th on, whatever records they belong to.
    std::span<const int32_t> ValuesFrom(size_t first) const {
        return std::span<const int32_t>(values_).subspan(std::min(first, values_.size()));
    }

    void Clear() {
        heads_.clear();
        values_.clear();
    }
    void Reserve(size_t records, size_t values) {
        heads_.reserve(records);
        values_.reserve(values);
    }
    // Starts a new record without values.
    void Append(int32_t type) { heads_.push_back(Head{type, 0}); }
    void Append(int32_t type, int32_t value) {
        Append(type);
        AddValue(value);
    }
    void AppendPair(int32_t type, int32_t x, int32_t y) {
        Append(type);
        AddPair(x, y);
    }
    // Starts a new record of count values and returns them, uninitialised, to be filled in.
    int32_t* AppendValues(int32_t type, uint32_t count) {
        heads_.push_back(Head{type, count});
        const size_t first = values_.size();
        values_.resize(first + count);
        return values_.data() + first;
    }
    // Adds values to the last record.
    void AddValue(int32_t value) {
        values_.push_back(value);
        ++heads_.back().count;
    }
    void AddPair(int32_t x, int32_t y) {
        values_.push_back(x);
        values_.push_back(y);
        heads_.back().count += 2;
    }
    int32_t LastType() const { return heads_.empty() ? 0 : heads_.back().type; }

  private:
    struct Head {
        int32_t type;
        uint32_t count;
    };
    std::vector<Head, LargeListAllocator<Head>> heads_;
    std::vector<int32_t, LargeListAllocator<int32_t>> values_;
};

}  // namespace quorlax
