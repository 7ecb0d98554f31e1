#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorlax {

// Only the head of a plot file is examined: pen selections normally come first.
inline constexpr size_t kPenAnalysisBytes = 102400;
inline constexpr size_t kPenAnalysisMaxFound = 10;

// The characters that follow "SP" (either case) in data, each once, in the order first met, at
// most ten. Only a digit, '+', '-' or '.' right after the two letters counts.
std::vector<char> FindPenSelections(const char* data, size_t size);

// "Find " followed by " SP%d," for each character, with the character's code minus '0'.
std::string PenAnalysisText(const std::vector<char>& found);

// Reads at most the first kPenAnalysisBytes of a regular file and builds the analysis text.
// Returns 0, or -1 (text untouched) when the file cannot be opened or read; anything but a
// regular file (directory, FIFO, device) counts as one that cannot be opened, and the open never
// waits for a writer.
int AnalysePenFile(const std::string& path, std::string* text);

// The pen-number analysis of the software settings dialog: analyses the file and shows the text,
// or "File open failed!".
void ShowPenAnalysis(const std::string& path);

}  // namespace quorlax
