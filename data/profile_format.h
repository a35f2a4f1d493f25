#pragma once

#include "data/profile.h"
#include "data/text_reader.h"
#include "data/text_writer.h"

namespace powapon {

// The line format of the profile and the name file. Every value is one step followed by the check,
// so the first failure leaves at once, the fields read before it keeping their values.

// Text1, Value1 to Value4, Text2 to Text4, then Cells 0 to 512, each keeping the low 8 bits of its
// integer; the rest of the line is skipped after every value.
void ReadProfile(TextReader& in, tmy& my);
// The same fields, one line each, every line ending with CR LF.
void WriteProfile(TextWriter& out, const tmy& my);
// 226 names, one line each.
void ReadNameList(TextReader& in, TNameList& names);

}  // namespace powapon
