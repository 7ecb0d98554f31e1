// Memory that runs out while a plot file is read or its pages are built: the file is refused,
// the program goes on. This test program replaces the global allocation functions so that one
// allocation beyond a budget fails, as it would under a limited address space.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/plotfile/hpgl_file.h"
#include "test_support.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<size_t> gAllocated{0};
// While counting: the first allocation that takes the total beyond this fails, once.
std::atomic<size_t> gBudget{SIZE_MAX};

void* Allocate(size_t size) {
    if (gCounting.load()) {
        const size_t total = gAllocated.fetch_add(size) + size;
        if (total > gBudget.load()) {
            gBudget = SIZE_MAX;
            throw std::bad_alloc();
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
// The library's temporary buffers (stable sorts and partitions) come from the nothrow forms and
// go back through the sized delete above, so these must allocate from the same heap.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace quorlax {
namespace {

class AddPlotFileMemoryTest : public test::SettingsTest {
  protected:
    void SetUp() override {
        test::SettingsTest::SetUp();
        Settings().EnFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_en.bin";
        Settings().HzFontPath = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/fon_hz.bin";
        // Many short curves and a label: reading, building, cleaning all allocate.
        std::string plot = "IN;SP1;";
        for (int i = 0; i < 3000; ++i) {
            const std::string x = std::to_string(i * 40);
            plot += "PU" + x + ",0;PD" + x + ",400," + x + ",800;";
        }
        plot += "PU0,2000;LBQuorlax\x03;";
        path = dir.File("many.plt");
        test::WriteFile(path, plot);
    }
    // Adds the file while allocations are counted; returns the status.
    int Add(size_t budget, std::string* why) {
        gAllocated = 0;
        gBudget = budget;
        gCounting = true;
        const int status = doc.AddPlotFile(path, AfterRead::Keep, why);
        gCounting = false;
        gBudget = SIZE_MAX;
        return status;
    }
    test::TempDir dir;
    std::string path;
    CQuorlaxDoc doc;
};

TEST_F(AddPlotFileMemoryTest, AllocationFailureRefusesTheFileAndKeepsTheList) {
    std::string why;
    // The stroke fonts are read once per process: a first read leaves them loaded, so that
    // what a read needs is measured without them.
    ASSERT_EQ(Add(SIZE_MAX, &why), 0);
    doc.DeleteAllPages();
    ASSERT_EQ(Add(SIZE_MAX, &why), 0);
    const size_t needed = gAllocated.load();
    ASSERT_EQ(doc.pages.size(), 1u);
    const size_t curves = doc.pages[0]->Curves.size();
    SetDisp().Language = 1;
    // Memory runs out at different steps: the first buffer, the records, the pages, the
    // clean-up of all pages.
    for (const double share : {0.0, 0.2, 0.4, 0.6, 0.8, 0.95}) {
        SCOPED_TRACE(share);
        why.clear();
        EXPECT_EQ(Add(static_cast<size_t>(share * static_cast<double>(needed)), &why), ReadBadSize);
        EXPECT_EQ(why, "Not enough memory to read this file");
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(doc.pages[0]->Curves.size(), curves);
    }
    // With memory back, the same file is read.
    EXPECT_EQ(Add(SIZE_MAX, &why), 0);
    EXPECT_EQ(doc.pages.size(), 2u);
}

}  // namespace
}  // namespace quorlax
