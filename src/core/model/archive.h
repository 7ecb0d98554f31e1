#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorlax {

class CArchive;

// An object that the archive stores with its class name and schema.
class CSerializable {
  public:
    virtual ~CSerializable() = default;
    virtual const char* ClassName() const = 0;
    // Stores or loads the object's record by the archive's direction; 0 or negative.
    virtual int Serialize(CArchive& ar) = 0;
};

// The binary object archive: little-endian integers, escaped counts and lengths, and class and
// object references numbered together from 1. A storing archive appends to a byte string; a
// loading archive reads untrusted bytes and stops at the first fault with an error text.
class CArchive {
  public:
    // Storing.
    CArchive();
    // Loading; the bytes must outlive the archive.
    explicit CArchive(std::string_view bytes);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return storing_; }
    bool IsLoading() const { return !storing_; }

    void WriteInt32(int32_t v);
    void WriteUInt16(uint16_t v);
    void WriteUInt32(uint32_t v);
    void WriteCount(uint32_t n);
    void WriteString(const std::string& s);
    // Writes a reference to the object, with its record the first time.
    void WriteObject(CSerializable& object);
    // Writes the record of an object that has exactly one owner in what is stored, so that no
    // reference to it can come again: the same bytes as WriteObject, without remembering it.
    void WriteOwnedObject(CSerializable& object);
    // WriteOwnedObject without the object's own fields, for a caller that stores them in steps.
    void BeginOwnedObject(const CSerializable& object);
    // Appends n bytes for the caller to fill in.
    uint8_t* AppendBytes(size_t n);
    // Room for this many bytes in all, when the caller can tell.
    void ReserveBytes(size_t n) { out_.reserve(n); }
    // Hands the stored bytes over, leaving the archive empty.
    std::string TakeBytes() { return std::move(out_); }

    // Each returns false once the archive has failed.
    bool ReadInt32(int32_t& v);
    bool ReadUInt16(uint16_t& v);
    bool ReadUInt32(uint32_t& v);
    // A count of items of which each takes at least minItemBytes of what is left.
    bool ReadCount(uint32_t& n, size_t minItemBytes);
    // 8-bit strings as they are; UTF-16 strings converted to UTF-8.
    bool ReadString(std::string& s);
    // Reads a reference that must name an object of className (never null); a back reference
    // gives a copy of the earlier object.
    std::unique_ptr<CSerializable> ReadObject(const char* className);

    // Marks the archive failed (the first reason is kept) and returns -1.
    int Fail(const std::string& reason);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    size_t Remaining() const { return in_.size() - pos_; }

    // Loading only: count of points and curves read from the bytes, which bounds what back
    // references may copy.
    void CountReadItems(uint64_t n) { itemsRead_ += n; }
    // Loading only: the tag of the last curve record read, if any.
    void NoteTag(std::string tag) {
        lastTag_ = std::move(tag);
        sawTag_ = true;
    }
    bool SawTag() const { return sawTag_; }
    const std::string& LastTag() const { return lastTag_; }

  private:
    struct LoadEntry {
        bool isClass;
        int classId;
        CSerializable* object;
        bool complete;
    };

    bool ReadBytes(void* dst, size_t n);
    void WriteBytes(const void* src, size_t n);
    bool ReadStringLength(uint32_t& length, bool& wide);
    void WriteClassOf(const CSerializable& object);
    std::unique_ptr<CSerializable> CopyOf(const LoadEntry& entry, int classId);

    bool storing_;
    std::string out_;
    std::unordered_map<std::string, uint32_t> storedClasses_;
    std::unordered_map<const CSerializable*, uint32_t> storedObjects_;
    // The class written last, by the address of its name: most records follow one of their
    // own class.
    const char* lastClassName_ = nullptr;
    uint32_t lastClassIndex_ = 0;
    uint32_t nextIndex_ = 1;

    std::string_view in_;
    size_t pos_ = 0;
    bool failed_ = false;
    std::string error_;
    std::vector<LoadEntry> loaded_;
    uint64_t itemsRead_ = 0;
    uint64_t itemsCopied_ = 0;
    std::string lastTag_;
    bool sawTag_ = false;
};

}  // namespace quorlax
