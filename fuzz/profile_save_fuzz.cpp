// Any record saved over an old profile through a disk that takes only N bytes of the new file:
// when the new file does not fit, the save fails and the old profile is there byte for byte with
// nothing new beside it; when it fits, the profile loads back as the same record. The limit is the
// process's real file size limit, so the failure comes from the file system where a full disk
// would give it, in the writes, the flush or the close.
#include <fuzzer/FuzzedDataProvider.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/in_out_error.h"
#include "data/profile.h"
#include "support/read_bytes.h"

using namespace powapon;

namespace {

// A folder of the fuzzer's own, in memory where the system has it, removed when it exits.
struct ScratchFolder {
  ScratchFolder() {
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string name = base + "/powapon-save-fuzz-XXXXXX";
    if (!::mkdtemp(name.data())) std::abort();
    folder = name;
    profile = folder + "/my.dat";
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
  }
  ~ScratchFolder() { std::filesystem::remove_all(folder); }

  std::string folder;
  std::string profile;
};

void LimitFileSize(rlim_t bytes) {
  const rlimit limit{bytes, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
}

// A text as a load can give it: any bytes but CR, which ends a line, and 1A hex, which ends the file.
std::string Text(FuzzedDataProvider& input) {
  std::string text = input.ConsumeRandomLengthString(300);
  std::erase_if(text, [](char c) { return c == '\r' || c == '\x1A'; });
  return text;
}

tmy Record(FuzzedDataProvider& input) {
  tmy my;
  my.Text1 = Text(input);
  my.Value1 = input.ConsumeIntegral<std::int32_t>();
  my.Value2 = input.ConsumeIntegral<std::int32_t>();
  my.Value3 = input.ConsumeIntegral<std::int32_t>();
  my.Value4 = input.ConsumeIntegral<std::int32_t>();
  my.Text2 = Text(input);
  my.Text3 = Text(input);
  my.Text4 = Text(input);
  for (std::uint8_t& cell : my.Cells) cell = input.ConsumeIntegral<std::uint8_t>();
  return my;
}

const tmy& OldRecord() {
  static const tmy old = [] {
    tmy my;
    my.Text1 = "old profile";
    my.Value1 = 1;
    my.Cells.fill(7);
    return my;
  }();
  return old;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder scratch;
  static const std::string oldBytes = [] {
    SaveProfile(scratch.profile, OldRecord());
    return powapon::testing::ReadText(scratch.profile);
  }();
  FuzzedDataProvider input(data, size);
  const rlim_t room = input.ConsumeIntegralInRange<rlim_t>(0, 8192);
  const tmy record = Record(input);

  bool saved = true;
  LimitFileSize(room);
  try {
    SaveProfile(scratch.profile, record);
  } catch (const EInOutError& error) {
    if (error.ErrorCode != 223) std::abort();  // only the file size limit may fail it
    saved = false;
  }
  LimitFileSize(RLIM_INFINITY);

  if (!saved) {
    if (powapon::testing::ReadText(scratch.profile) != oldBytes) std::abort();
  } else {
    tmy loaded;
    LoadProfile(scratch.profile, loaded);
    if (!(loaded == record)) std::abort();
    SaveProfile(scratch.profile, OldRecord());
  }
  const auto entries = std::distance(std::filesystem::directory_iterator(scratch.folder), {});
  if (entries != 1) std::abort();  // the profile alone: no new file left beside it
  return 0;
}
