#pragma once

#include <string>
#include <string_view>

namespace powapon {

enum class PathEncoding { Utf8, CodePage932 };

// The path up to and including its last separator (any byte of separators), or "" when it has
// none. In code page 932 the second byte of a double-byte character belongs to that character and
// is never taken for a separator, even when it is 0x5C, the backslash.
std::string CutAfterLastSeparator(std::string_view path, std::string_view separators, PathEncoding encoding);

// The folder of the running executable, ending with "/": every file the program reads or writes
// is this followed by a literal that itself begins with "/", such as "/cg/t1.bmp".
std::string ProgramFolder(std::string_view executablePath);

}  // namespace powapon
