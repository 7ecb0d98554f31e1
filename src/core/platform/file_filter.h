#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlax {

// The name patterns of a file dialog's filter, "Name (*.plt *.hpgl)": those in its last
// brackets, apart at spaces and semicolons, "*.*" read as "*" (every file, with a dot in its
// name or not). A filter without brackets, or with nothing in them, shows every file: {"*"}.
std::vector<std::string> FileFilterPatterns(std::string_view filter);

}  // namespace quorlax
