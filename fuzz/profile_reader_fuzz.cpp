// Any bytes read as a profile give a record or error 106, never a crash; and a record that was read
// is written and read again unchanged. The same bytes read as a name file never fail.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/in_out_error.h"
#include "data/profile_format.h"
#include "support/memory_streams.h"

using namespace powapon;

namespace {

void Read(std::string_view bytes, tmy& my) {
  MemorySource source(bytes);
  InOutResult result;
  TextReader in(source, result);
  ReadProfile(in, my);
}

std::string Write(const tmy& my) {
  MemorySink sink;
  InOutResult result;
  TextWriter out(sink, result);
  WriteProfile(out, my);
  out.Flush();
  out.Check();
  return sink.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    MemorySource source(bytes);
    InOutResult result;
    TextReader in(source, result);
    TNameList names;
    ReadNameList(in, names);
  }
  tmy first;
  try {
    Read(bytes, first);
  } catch (const EInOutError& error) {
    if (error.ErrorCode != 106) std::abort();
    return 0;
  }
  const std::string written = Write(first);
  tmy second;
  Read(written, second);
  if (!(second == first)) std::abort();
  if (Write(second) != written) std::abort();
  return 0;
}
