/*
 * Splits the text between a dialog filter's last brackets into name patterns in one pass, falling
 * back to a single match-all pattern.
 */
#include "core/platform/file_filter.h"

#include <algorithm>

namespace quorlax {

std::vector<std::string> FileFilterPatterns(std::string_view filter) {
    const size_t open = filter.rfind('(');
    const size_t close = filter.rfind(')');
    std::vector<std::string> patterns;
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        const std::string_view inside = filter.substr(open + 1, close - open - 1);
        size_t start = 0;
        while (start < inside.size()) {
            // Without a further separator the end becomes inside.size(), so the last pattern is
            // still taken and start = end + 1 ends the loop.
            const size_t end = std::min(inside.find_first_of(" ;", start), inside.size());
            if (end > start) {
                const std::string_view p = inside.substr(start, end - start);
                patterns.emplace_back(p == "*.*" ? "*" : p);
            }
            start = end + 1;
        }
    }
    if (patterns.empty()) {
        patterns.emplace_back("*");
    }
    return patterns;
}

}  // namespace quorlax
