#include "data/profile.h"

#include "data/input_file.h"
#include "data/profile_format.h"
#include "data/replacing_output_file.h"

namespace powapon {

void LoadProfile(const std::string& path, tmy& my, bool& stoppedPartWay) {
  InOutResult result;
  InputFile file;
  file.Open(path, result);
  result.Check();
  TextReader in(file, result);
  try {
    ReadProfile(in, my);
  } catch (const EInOutError&) {
    stoppedPartWay = true;
    throw;
  }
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
  LoadProfile(programFolder + "/dat/my.dat", data.MyData, data.ProfileStoppedPartWay);
  LoadNameList(programFolder + "/dat/" + "name.dat", data.NameList);
}

void SaveData(const std::string& programFolder, const DataFiles& data) {
  if (data.ProfileStoppedPartWay) return;
  SaveProfile(programFolder + "/dat/my.dat", data.MyData);
}

}  // namespace powapon
