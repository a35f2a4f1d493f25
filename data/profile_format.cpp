/*
 * Ties the values of the profile and the name list to lines of text. One table of member pointers
 * drives both loading and saving, so the two keep the same field order, and the ReadLine and
 * WriteLine overloads handle each value's type.
 */
#include "data/profile_format.h"

#include <variant>

namespace powapon {
namespace {

// The fields of the profile before its cells, in the order of their lines.
using Field = std::variant<std::string tmy::*, std::int32_t tmy::*>;
constexpr Field kFields[] = {&tmy::Text1,  &tmy::Value1, &tmy::Value2, &tmy::Value3,
                             &tmy::Value4, &tmy::Text2,  &tmy::Text3,  &tmy::Text4};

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

// A check that passes means only that no failure has shown yet: short lines wait in the buffer
// until it fills or SaveProfile flushes it.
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
  for (const Field& field : kFields) std::visit([&](auto member) { ReadLine(in, my.*member); }, field);
  for (std::uint8_t& cell : my.Cells) {
    std::int32_t value = 0;
    ReadLine(in, value);
    // 300 is kept as 44, and -1 as 255.
    cell = static_cast<std::uint8_t>(value);
  }
}

void WriteProfile(TextWriter& out, const tmy& my) {
  for (const Field& field : kFields) std::visit([&](auto member) { WriteLine(out, my.*member); }, field);
  for (const std::uint8_t cell : my.Cells) WriteLine(out, std::int32_t(cell));
}

void ReadNameList(TextReader& in, TNameList& names) {
  for (std::string& name : names) ReadLine(in, name);
}

}  // namespace powapon
