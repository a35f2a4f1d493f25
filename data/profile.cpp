#include "data/profile.h"

#include "data/input_file.h"
#include "data/profile_format.h"
#include "data/replacing_output_file.h"

namespace powapon {

void LoadProfile(const std::string& path, tmy& my) {
  InOutResult result;
  InputFile file;
  file.Open(path, result);
  result.Check();
  TextReader in(file, result);
  ReadProfile(in, my);
  file.Close(result);
  result.Check();
}

void LoadNameList(const std::string& path, TNameList& names) {
  InOutResult result;
  InputFile file;
  file.Open(path, result);
  result.Check();
  TextReader in(file, result);
  ReadNameList(in, names);
  file.Close(result);
  result.Check();
}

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
  data.ProfileMayBeWritten = false;
  try {
    LoadProfile(programFolder + "/dat/my.dat", data.MyData);
  } catch (const EInOutError& error) {
    // Only a missing file gives code 2: a file that exists fails with another code.
    data.ProfileMayBeWritten = error.ErrorCode == 2;
    throw;
  }
  data.ProfileMayBeWritten = true;
  LoadNameList(programFolder + "/dat/" + "name.dat", data.NameList);
}

void SaveData(const std::string& programFolder, const DataFiles& data) {
  if (!data.ProfileMayBeWritten) return;
  SaveProfile(programFolder + "/dat/my.dat", data.MyData);
}

}  // namespace powapon
