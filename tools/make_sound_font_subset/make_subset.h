#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sound_font_subset {

// Writes the SoundFont at fontPath cut down to what the tunes play to outputPath, and reports its
// size beside what each tune alone would need. A font or tune that cannot be read, a tune that asks
// for a preset the font does not have, or an output that cannot be written is said on `errors`,
// naming the file; the result is then 1 and nothing is written, otherwise 0.
int MakeSubset(const std::string& fontPath, const std::string& outputPath, const std::vector<std::string>& tunePaths,
               std::ostream& report, std::ostream& errors);

}  // namespace sound_font_subset
