#pragma once

#include <sys/types.h>

#include <optional>

namespace powapon::testing {

// What a running process holds, read from /proc.
struct Footprint {
  long residentKb = 0;  // VmRSS
  int openFiles = 0;    // entries of /proc/PID/fd
};

// Nothing once the process is gone.
std::optional<Footprint> FootprintOf(pid_t pid);

}  // namespace powapon::testing
