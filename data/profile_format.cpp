#include "data/profile_format.h"

namespace powapon {
namespace {

void ReadLine(TextReader& in, std::string& text) {
  in.ReadText(text);
  in.SkipLine();
  in.Check();
}

void ReadLine(TextReader& in, std::int32_t& value) {
  in.ReadInteger(value);
  in.SkipLine();
  in.Check();
}

void WriteLine(TextWriter& out, std::string_view text) {
  out.WriteText(text);
  out.WriteLineEnd();
  out.Check();
}

void WriteLine(TextWriter& out, std::int32_t value) {
  out.WriteInteger(value);
  out.WriteLineEnd();
  out.Check();
}

}  // namespace

void ReadProfile(TextReader& in, tmy& my) {
  ReadLine(in, my.Text1);
  ReadLine(in, my.Value1);
  ReadLine(in, my.Value2);
  ReadLine(in, my.Value3);
  ReadLine(in, my.Value4);
  ReadLine(in, my.Text2);
  ReadLine(in, my.Text3);
  ReadLine(in, my.Text4);
  for (std::uint8_t& cell : my.Cells) {
    std::int32_t value = 0;
    ReadLine(in, value);
    cell = static_cast<std::uint8_t>(value);
  }
}

void WriteProfile(TextWriter& out, const tmy& my) {
  WriteLine(out, my.Text1);
  WriteLine(out, my.Value1);
  WriteLine(out, my.Value2);
  WriteLine(out, my.Value3);
  WriteLine(out, my.Value4);
  WriteLine(out, my.Text2);
  WriteLine(out, my.Text3);
  WriteLine(out, my.Text4);
  for (const std::uint8_t cell : my.Cells) WriteLine(out, std::int32_t(cell));
}

void ReadNameList(TextReader& in, TNameList& names) {
  for (std::string& name : names) ReadLine(in, name);
}

}  // namespace powapon
