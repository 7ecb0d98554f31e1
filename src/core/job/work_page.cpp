/*
 * Keeps one page object for the whole process and hands it out by reference; loading refills that
 * same object, so a held reference stays valid while its content changes.
 */
#include "core/job/work_page.h"

#include "core/job/node_list.h"

namespace quorlax {
namespace {
COnePage gWorkPage;
}

COnePage& WorkPage() {
    return gWorkPage;
}

bool LoadWorkPage(const COnePage& page) {
    gWorkPage.Clear();
    FreeNodes();
    gWorkPage.CopyFrom(page);
    return !gWorkPage.Curves.empty();
}

void ResetWorkPage() {
    gWorkPage.Clear();
    gWorkPage.Name.clear();
    gWorkPage.PageNumber = 0;
    gWorkPage.MaxX = gWorkPage.MinX = gWorkPage.MaxY = gWorkPage.MinY = 0;
    gWorkPage.PenMaxX = gWorkPage.PenMaxY = gWorkPage.CutMaxX = gWorkPage.CutMaxY = 0;
    gWorkPage.Copies = 1;
}

}  // namespace quorlax
