#pragma once

#include <string>
#include <string_view>

namespace powapon {

// The folder of the running executable, ending with "/": every file the program reads or writes
// is this followed by a literal that itself begins with "/", such as "/cg/t1.bmp", so the joined
// path holds a doubled separator. Paths here are UTF-8, in which a "/" byte is never part of
// another character. A path without any "/" gives "".
std::string ProgramFolder(std::string_view executablePath);

}  // namespace powapon
