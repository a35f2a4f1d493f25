// Loading and saving the shipped profile, each as a ratio to plain stdio moving the same bytes in
// the same run. The save syncs its file to disk before renaming it into place, which plain fwrite
// does not; the in-memory reader and writer show the text layer's own cost beside a memcpy.
// The figure of each is its "ratio" counter: ours / the plain copy; the times beside it are of both together.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "data/profile.h"
#include "data/profile_format.h"
#include "data/profile_location.h"
#include "support/memory_streams.h"
#include "support/read_bytes.h"

using namespace powapon;
using Clock = std::chrono::steady_clock;

namespace {

// The environment variable wins. Otherwise the folder is found from the executable's grandparent:
// /b/bench/x leads to /b/powapon.
std::string ShippedProfilePath() {
  if (const char* dir = std::getenv("POWAPON_APP_DIR")) return ProgramProfilePath(dir);
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  return ProgramProfilePath((exe.parent_path().parent_path() / "powapon").string());
}

// Holds the shipped bytes in memory and as two files in a temporary folder, one for our code and
// one for the stdio baseline, so that saves write to a copy.
struct Workspace {
  Workspace() {
    std::string name = (std::filesystem::temp_directory_path() / "powapon-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string it is given, hence the writable local; folder
    // then copies the finished name.
    folder = ::mkdtemp(name.data());
    bytes = powapon::testing::ReadText(ShippedProfilePath());
    if (bytes.empty()) {
      std::cerr << "no shipped profile at " << ShippedProfilePath() << "\n";
      std::exit(1);
    }
    profile = folder + "/my.dat";
    plain = folder + "/plain.dat";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything is measured.
    std::ofstream(profile, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    std::ofstream(plain, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  ~Workspace() { std::filesystem::remove_all(folder); }

  std::string folder;
  std::string profile;
  std::string plain;
  std::string bytes;
};

// Built on the first call and shared by the benchmarks; its destructor removes the folder at
// normal program exit.
Workspace& Files() {
  static Workspace workspace;
  return workspace;
}

template <class Body>
double Seconds(Body&& body) {
  // Elapsed time on a steady clock, so waiting for the disk counts as well as processor time.
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void PlainRead(const std::string& path, std::vector<char>& into) {
  FILE* file = std::fopen(path.c_str(), "rb");
  const std::size_t n = std::fread(into.data(), 1, into.size(), file);
  std::fclose(file);
  benchmark::DoNotOptimize(n);
}

void PlainWrite(const std::string& path, const std::string& bytes, bool sync) {
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Moves stdio's buffer to the kernel first, since fsync can only sync what the kernel already
  // has.
  std::fflush(file);
  if (sync) ::fsync(fileno(file));
  std::fclose(file);
}

// Runs ours and the baseline in turn each iteration and reports ours / baseline.
template <class Ours, class Baseline>
void Compare(benchmark::State& state, Ours&& ours, Baseline&& baseline) {
  double oursTime = 0;
  double baseTime = 0;
  for (auto _ : state) {
    // Taking turns exposes both sides to the same changes in machine load.
    oursTime += Seconds(ours);
    baseTime += Seconds(baseline);
  }
  // A ratio of the sums, not a mean of ratios: 2 ms and 4 ms against 1 ms and 1 ms give 6 / 2 = 3.
  state.counters["ratio"] = oursTime / baseTime;
}

void LoadProfileVsFread(benchmark::State& state) {
  Workspace& files = Files();
  // The spare byte makes fread ask for more than the file holds and so meet its end: for 1000
  // bytes it asks for 1001 and gets 1000.
  std::vector<char> buffer(files.bytes.size() + 1);
  tmy my;
  Compare(
      state, [&] { LoadProfile(files.profile, my); }, [&] { PlainRead(files.plain, buffer); });
}

void SaveProfileVsFwrite(benchmark::State& state) {
  Workspace& files = Files();
  tmy my;
  // Loaded outside the timed part, so that the saves write real contents and only saving is
  // measured.
  LoadProfile(files.profile, my);
  Compare(
      state, [&] { SaveProfile(files.profile, my); }, [&] { PlainWrite(files.plain, files.bytes, false); });
}

// With fsync on the baseline too, the disk wait is on both sides and the ratio shows what our save
// costs beyond it.
void SaveProfileVsFwriteAndFsync(benchmark::State& state) {
  Workspace& files = Files();
  tmy my;
  LoadProfile(files.profile, my);
  Compare(
      state, [&] { SaveProfile(files.profile, my); }, [&] { PlainWrite(files.plain, files.bytes, true); });
}

void ReadProfileInMemoryVsMemcpy(benchmark::State& state) {
  const std::string& bytes = Files().bytes;
  // Allocated once before the loop, so the baseline is the bare copy with no allocation in it.
  std::vector<char> copy(bytes.size());
  tmy my;
  Compare(
      state,
      [&] {
        // The source and reader are made anew in each pass, so their set-up counts towards our
        // time.
        MemorySource source(bytes);
        InOutResult result;
        TextReader in(source, result);
        ReadProfile(in, my);
        // Keeps the compiler from dropping the parse, whose result nothing else uses.
        benchmark::DoNotOptimize(my);
      },
      [&] {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
      });
}

void WriteProfileInMemoryVsMemcpy(benchmark::State& state) {
  const std::string& bytes = Files().bytes;
  tmy my;
  {
    // Fills the profile once, untimed; the block ends the reader's life before the measuring
    // starts.
    MemorySource source(bytes);
    InOutResult result;
    TextReader in(source, result);
    ReadProfile(in, my);
  }
  std::vector<char> copy(bytes.size());
  Compare(
      state,
      [&] {
        MemorySink sink;
        InOutResult result;
        TextWriter out(sink, result);
        WriteProfile(out, my);
        // Flushing belongs to the timed work and comes before the sink's bytes are looked at.
        out.Flush();
        benchmark::DoNotOptimize(sink.Bytes().data());
      },
      [&] {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
      });
}

}  // namespace

// Whichever benchmark runs first builds the workspace, but before its Compare call, so the ratio
// does not include it.
BENCHMARK(LoadProfileVsFread);
BENCHMARK(SaveProfileVsFwrite);
BENCHMARK(SaveProfileVsFwriteAndFsync);
BENCHMARK(ReadProfileInMemoryVsMemcpy);
BENCHMARK(WriteProfileInMemoryVsMemcpy);

BENCHMARK_MAIN();
