#pragma once

#include <string>
#include <unordered_map>

namespace quorlax {

class COnePage;
class JobPages;

// Where a page of the job list came from, as far as starting it by itself goes: the watched
// folder whose file gave it, that folder preset's name and whether the folder's pages start by
// themselves (the preset's AutoStart).
struct PageOrigin {
    std::string folder;
    std::string preset;
    bool autoStart = true;
    bool operator==(const PageOrigin&) const = default;
};

// The origins of the pages of one job list, keyed by the page's identity; a page without one
// came from the data directory, the add-file command, an archive or the recovery copy. Never
// stored with the page, the job-list archive or the recovery copy: after a restart the restored
// pages have none. The list forgets a page's origin at the first change after the page left it
// (as it forgets the worked page), before any new page could take its address; a page that
// comes back (undo) comes back without it.
class PageOrigins {
  public:
    void Note(const COnePage& page, PageOrigin origin);
    // The page's origin; null for a page with none.
    const PageOrigin* Of(const COnePage* page) const;
    // True the first time it is asked of a page with an origin (a work-log line said once a
    // page); false after, and for a page with none.
    bool FirstTold(const COnePage* page);
    // Forgets every page that is not in pages.
    void KeepOnly(const JobPages& pages);
    bool empty() const { return origins_.empty(); }

  private:
    struct Entry {
        PageOrigin origin;
        bool told = false;
    };
    std::unordered_map<const COnePage*, Entry> origins_;
};

}  // namespace quorlax
