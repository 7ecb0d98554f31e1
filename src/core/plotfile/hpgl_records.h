#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorlax {

// Drawing record types produced by the reader.
inline constexpr int32_t RecDraw = 20;
inline constexpr int32_t RecMove = 21;
inline constexpr int32_t RecNewPage = 22;
inline constexpr int32_t RecLineType = 23;
inline constexpr int32_t RecSelectPen = 24;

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
    std::vector<Head> heads_;
    std::vector<int32_t> values_;
};

}  // namespace quorlax
