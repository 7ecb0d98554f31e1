/*
 * Turns curves and pages into a tagged byte string and back. When storing, WriteObject puts a
 * class tag before each record and then lets the object write its own fields through the same
 * archive; ReadObject mirrors this, creating the object and letting it read itself. Both sides
 * number classes and objects from one shared counter, nextIndex_ here and the size of loaded_
 * there, and must advance it at the same points or later references go astray. The first failure
 * while loading is remembered and makes the reads after it fail too.
 */
#include "core/model/archive.h"

#include <cstring>

#include "core/model/page.h"
#include "core/platform/little_endian.h"
#include "core/platform/utf8.h"

namespace quorlax {

namespace {

constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kSchema = 1;

// These ids live only in memory; the stored bytes carry the class name.
constexpr int kCurveClass = 0;
constexpr int kPageClass = 1;

int ClassIdOf(std::string_view name) {
    if (name == "CCurve") {
        return kCurveClass;
    }
    if (name == "COnePage") {
        return kPageClass;
    }
    return -1;
}

// An id other than kCurveClass yields a page, so the caller must have settled the class first, as
// ReadObject does.
std::unique_ptr<CSerializable> Create(int classId) {
    if (classId == kCurveClass) {
        return std::make_unique<CCurve>();
    }
    return std::make_unique<COnePage>();
}

// The extra 1 stands for the curve itself, so copies of an empty curve still use up the budget in
// CopyOf.
uint64_t ItemsOf(const CCurve& curve) {
    return curve.Points.size() + 1;
}

}  // namespace

CArchive::CArchive() : storing_(true) {}

CArchive::CArchive(std::string_view bytes) : storing_(false), in_(bytes) {
    // Index 0 is the null reference.
    loaded_.push_back(LoadEntry{false, -1, nullptr, true});
}

void CArchive::WriteBytes(const void* src, size_t n) {
    out_.append(static_cast<const char*>(src), n);
}

void CArchive::WriteUInt16(uint16_t v) {
    uint8_t b[2];
    StoreLE16(b, v);
    WriteBytes(b, 2);
}

void CArchive::WriteUInt32(uint32_t v) {
    uint8_t b[4];
    StoreLE32(b, v);
    WriteBytes(b, 4);
}

void CArchive::WriteInt32(int32_t v) {
    WriteUInt32(static_cast<uint32_t>(v));
}

// 0xFFFF is the escape for a 32-bit count: 65534 takes two bytes, while 65535 takes the escape
// plus four more.
void CArchive::WriteCount(uint32_t n) {
    if (n < 0xFFFF) {
        WriteUInt16(static_cast<uint16_t>(n));
    } else {
        WriteUInt16(0xFFFF);
        WriteUInt32(n);
    }
}

void CArchive::WriteString(const std::string& s) {
    if (s.size() < 0xFF) {
        unsigned char b = static_cast<unsigned char>(s.size());
        WriteBytes(&b, 1);
    } else {
        unsigned char b = 0xFF;
        WriteBytes(&b, 1);
        // The 16-bit form ends at 65533, because ReadStringLength takes 0xFFFE as the mark of a
        // UTF-16 string and 0xFFFF as the escape to 32 bits.
        if (s.size() < 0xFFFE) {
            WriteUInt16(static_cast<uint16_t>(s.size()));
        } else {
            WriteUInt16(0xFFFF);
            WriteUInt32(static_cast<uint32_t>(s.size()));
        }
    }
    WriteBytes(s.data(), s.size());
}

void CArchive::WriteObject(CSerializable& object) {
    auto written = storedObjects_.find(&object);
    if (written != storedObjects_.end()) {
        if (written->second < kBigObjectTag) {
            WriteUInt16(static_cast<uint16_t>(written->second));
        } else {
            WriteUInt16(kBigObjectTag);
            WriteUInt32(written->second);
        }
        return;
    }
    WriteClassOf(object);
    // The object gets its number after its class and before its fields, the order in which
    // ReadObject fills loaded_; objects nested in the record get later numbers. The key is the
    // address, so a stored object must stay where it is until storing ends.
    storedObjects_.emplace(&object, nextIndex_++);
    object.Serialize(*this);
}

void CArchive::WriteOwnedObject(CSerializable& object) {
    BeginOwnedObject(object);
    object.Serialize(*this);
}

void CArchive::BeginOwnedObject(const CSerializable& object) {
    WriteClassOf(object);
    // The number is used up though nobody records it, since the loader adds an entry for this
    // object too.
    ++nextIndex_;
}

void CArchive::WriteClassOf(const CSerializable& object) {
    const char* className = object.ClassName();
    uint32_t index = 0;
    // Comparing addresses saves building a string and a map lookup. A class name at another
    // address still finds its index through the map.
    if (className == lastClassName_) {
        index = lastClassIndex_;
    } else {
        std::string name = className;
        auto cls = storedClasses_.find(name);
        if (cls == storedClasses_.end()) {
            WriteUInt16(kNewClassTag);
            WriteUInt16(kSchema);
            WriteUInt16(static_cast<uint16_t>(name.size()));
            WriteBytes(name.data(), name.size());
            // The class takes a number of its own. In a fresh archive the first curve makes class
            // 1 and object 2, and a second curve is then written with tag 0x8001 and becomes
            // object 3.
            storedClasses_.emplace(name, nextIndex_++);
            return;
        }
        index = cls->second;
        lastClassName_ = className;
        lastClassIndex_ = index;
    }
    // Index 0x7FFF must take the long form: joined with kClassTag it would give 0xFFFF, the tag of
    // a new class.
    if (index < kBigObjectTag) {
        WriteUInt16(static_cast<uint16_t>(kClassTag | index));
    } else {
        WriteUInt16(kBigObjectTag);
        WriteUInt32(kBigClassTag | index);
    }
}

// The pointer holds only until the next write, which may move the buffer.
uint8_t* CArchive::AppendBytes(size_t n) {
    const size_t at = out_.size();
    out_.resize(at + n);
    return reinterpret_cast<uint8_t*>(out_.data() + at);
}

int CArchive::Fail(const std::string& reason) {
    if (!failed_) {
        failed_ = true;
        error_ = reason;
    }
    return -1;
}

bool CArchive::ReadBytes(void* dst, size_t n) {
    if (failed_) {
        return false;
    }
    if (Remaining() < n) {
        Fail("the archive ends early");
        return false;
    }
    std::memcpy(dst, in_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool CArchive::ReadUInt16(uint16_t& v) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) {
        return false;
    }
    v = LoadLE16(b);
    return true;
}

bool CArchive::ReadUInt32(uint32_t& v) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) {
        return false;
    }
    v = LoadLE32(b);
    return true;
}

bool CArchive::ReadInt32(int32_t& v) {
    uint32_t u;
    if (!ReadUInt32(u)) {
        return false;
    }
    v = static_cast<int32_t>(u);
    return true;
}

bool CArchive::ReadCount(uint32_t& n, size_t minItemBytes) {
    uint16_t small;
    if (!ReadUInt16(small)) {
        return false;
    }
    n = small;
    if (small == 0xFFFF && !ReadUInt32(n)) {
        return false;
    }
    // The product is formed in 64 bits so that a huge count cannot wrap past the test. It runs
    // before the caller sizes anything by n; a minItemBytes of 0 would switch it off.
    if (static_cast<uint64_t>(n) * minItemBytes > Remaining()) {
        Fail("a count is larger than the rest of the archive can hold");
        return false;
    }
    return true;
}

bool CArchive::ReadStringLength(uint32_t& length, bool& wide) {
    wide = false;
    unsigned char b;
    if (!ReadBytes(&b, 1)) {
        return false;
    }
    if (b < 0xFF) {
        length = b;
        return true;
    }
    uint16_t w;
    if (!ReadUInt16(w)) {
        return false;
    }
    // The mark is followed by a fresh length that starts again at the one-byte form. The bytes FF
    // FE FF 03 thus mean three UTF-16 units.
    if (w == 0xFFFE) {
        wide = true;
        if (!ReadBytes(&b, 1)) {
            return false;
        }
        if (b < 0xFF) {
            length = b;
            return true;
        }
        if (!ReadUInt16(w)) {
            return false;
        }
    }
    if (w < 0xFFFF) {
        length = w;
        return true;
    }
    return ReadUInt32(length);
}

bool CArchive::ReadString(std::string& s) {
    uint32_t length;
    bool wide;
    if (!ReadStringLength(length, wide)) {
        return false;
    }
    // Length counts units, not bytes, so a UTF-16 string needs twice as many.
    uint64_t bytes = static_cast<uint64_t>(length) * (wide ? 2 : 1);
    if (bytes > Remaining()) {
        Fail("a string is longer than the rest of the archive");
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(in_.data() + pos_);
    pos_ += static_cast<size_t>(bytes);
    if (!wide) {
        s.assign(reinterpret_cast<const char*>(p), length);
        return true;
    }
    // Decoding goes into a local string, so a broken surrogate leaves s unchanged.
    std::string utf8;
    utf8.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t unit = LoadLE16(p + 2 * i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate in the last unit gets 0 as its partner and fails the range test,
            // without reading past the string.
            uint32_t low = i + 1 < length ? LoadLE16(p + 2 * i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                Fail("a UTF-16 string holds a broken surrogate pair");
                return false;
            }
            // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i
            // then skips the low half.
            AppendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Fail("a UTF-16 string holds a broken surrogate pair");
            return false;
        } else {
            AppendUtf8(utf8, unit);
        }
    }
    s = std::move(utf8);
    return true;
}

std::unique_ptr<CSerializable> CArchive::CopyOf(const LoadEntry& entry, int classId) {
    const CCurve* curve = nullptr;
    const COnePage* page = nullptr;
    uint64_t items = 0;
    if (classId == kCurveClass) {
        curve = static_cast<const CCurve*>(entry.object);
        items = ItemsOf(*curve);
    } else {
        page = static_cast<const COnePage*>(entry.object);
        for (const auto& c : page->Curves) {
            items += ItemsOf(*c);
        }
    }
    // The copies may at most double what the bytes hold, so that a short run of references to
    // one large object cannot demand unbounded memory.
    if (itemsCopied_ + items > itemsRead_) {
        Fail("the archive refers back to earlier objects too often");
        return nullptr;
    }
    itemsCopied_ += items;
    if (curve != nullptr) {
        return std::make_unique<CCurve>(*curve);
    }
    auto copy = std::make_unique<COnePage>();
    copy->CopyFrom(*page);
    copy->PageNumber = page->PageNumber;
    copy->PenMaxX = page->PenMaxX;
    copy->PenMaxY = page->PenMaxY;
    copy->CutMaxX = page->CutMaxX;
    copy->CutMaxY = page->CutMaxY;
    return copy;
}

// The tag leads to one of three paths: a new class with its name, a reference to a known class, or
// a reference to an earlier object. The first two go on to create and load an object; the last
// returns a copy and adds no entry to loaded_.
std::unique_ptr<CSerializable> CArchive::ReadObject(const char* className) {
    const int expected = ClassIdOf(className);
    uint16_t tag;
    if (!ReadUInt16(tag)) {
        return nullptr;
    }
    int classId;
    if (tag == kNewClassTag) {
        uint16_t schema, nameLength;
        if (!ReadUInt16(schema) || !ReadUInt16(nameLength)) {
            return nullptr;
        }
        if (nameLength > Remaining()) {
            Fail("a class name is longer than the rest of the archive");
            return nullptr;
        }
        std::string_view name = in_.substr(pos_, nameLength);
        pos_ += nameLength;
        classId = ClassIdOf(name);
        if (classId < 0) {
            Fail("unknown class \"" + std::string(name) + "\"");
            return nullptr;
        }
        if (schema != kSchema) {
            Fail("unknown schema " + std::to_string(schema) + " of class " + std::string(name));
            return nullptr;
        }
        loaded_.push_back(LoadEntry{true, classId, nullptr, true});
    } else {
        uint32_t objectTag;
        if (tag == kBigObjectTag) {
            if (!ReadUInt32(objectTag)) {
                return nullptr;
            }
        } else {
            // Moves the class bit from bit 15 to bit 31, so short and long tags are tested alike:
            // 0x8001 becomes 0x80000001.
            objectTag = (static_cast<uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag);
        }
        if ((objectTag & kBigClassTag) == 0) {
            if (objectTag == kNullTag) {
                Fail(std::string("a null reference stands where a ") + className + " must be");
                return nullptr;
            }
            if (objectTag >= loaded_.size() || loaded_[objectTag].isClass) {
                Fail("an object reference points nowhere");
                return nullptr;
            }
            // An entry stays incomplete while its Serialize runs, so a reference met in there to
            // the object being loaded, or to one that holds it, ends here instead of copying a
            // half-filled object.
            if (!loaded_[objectTag].complete) {
                Fail("an object refers to itself or to the object that holds it");
                return nullptr;
            }
            if (loaded_[objectTag].classId != expected) {
                Fail(std::string("an object reference names the wrong class where a ") + className +
                     " must be");
                return nullptr;
            }
            return CopyOf(loaded_[objectTag], expected);
        }
        uint32_t classIndex = objectTag & ~kBigClassTag;
        if (classIndex >= loaded_.size()) {
            Fail("a class reference points nowhere");
            return nullptr;
        }
        // This also catches class index 0, since the null entry is not marked as a class.
        if (!loaded_[classIndex].isClass) {
            Fail("a class reference points at an object");
            return nullptr;
        }
        classId = loaded_[classIndex].classId;
    }
    if (classId != expected) {
        Fail(std::string("an object of the wrong class stands where a ") + className + " must be");
        return nullptr;
    }
    std::unique_ptr<CSerializable> object = Create(classId);
    // The position is kept rather than a reference to the entry, because nested reads may grow
    // loaded_ and move its entries.
    size_t index = loaded_.size();
    // The entry holds a bare pointer. Whoever receives the object must keep it alive at its
    // address while further references may be read, since CopyOf reads through it.
    loaded_.push_back(LoadEntry{false, classId, object.get(), false});
    // Both are tested because a failure noted in the archive counts even when Serialize returns 0.
    if (object->Serialize(*this) != 0 || failed_) {
        return nullptr;
    }
    loaded_[index].complete = true;
    return object;
}

}  // namespace quorlax
