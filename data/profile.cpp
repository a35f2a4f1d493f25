#include "data/profile.h"

#include "data/input_file.h"
#include "data/profile_format.h"
#include "data/replacing_output_file.h"

namespace powapon {
namespace {

// Opens the file at path, reads it with read, closes it; the first failing step throws.
template <class Record>
void ReadFile(const std::string& path, Record& record, void (*read)(TextReader&, Record&)) {
  InOutResult result;
  InputFile file;
  file.Open(path, result);
  result.Check();
  TextReader in(file, result);
  read(in, record);
  file.Close(result);
  result.Check();
}

}  // namespace

void LoadProfile(const std::string& path, tmy& my) { ReadFile(path, my, ReadProfile); }

void LoadNameList(const std::string& path, TNameList& names) { ReadFile(path, names, ReadNameList); }

void SaveProfile(const std::string& path, const tmy& my) {
  InOutResult result;
  ReplacingOutputFile file;
  file.Open(path, result);
  result.Check();
  TextWriter out(file, result);
  WriteProfile(out, my);
  out.Flush();
  file.Close(result);
  result.Check();
}

void LoadData(const std::string& programFolder, DataFiles& data) {
  data.Profile = LocateProfile(programFolder);
  data.ProfileMayBeWritten = false;
  try {
    LoadProfile(data.Profile.readFrom, data.MyData);
  } catch (const EInOutError& error) {
    // Only a missing file gives code 2: a file that exists fails with another code.
    data.ProfileMayBeWritten = error.ErrorCode == 2;
    throw;
  }
  data.ProfileMayBeWritten = true;
  LoadNameList(NameListPath(programFolder), data.NameList);
}

void SaveData(const DataFiles& data) {
  if (!data.ProfileMayBeWritten) return;
  if (data.Profile.home == ProfileHome::kUserDataFolder) MakeFoldersAbove(data.Profile.writeTo);
  SaveProfile(data.Profile.writeTo, data.MyData);
}

}  // namespace powapon
