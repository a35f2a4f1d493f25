#include "data/profile.h"

namespace powapon {

// The text-file layer that reads and writes these files is still to come.
void LoadData(const std::string&, DataFiles&) {}
void SaveData(const std::string&, const DataFiles&) {}

}  // namespace powapon
