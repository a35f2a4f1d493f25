/*
 * Wakes a polling thread through an eventfd's counter: Ring adds one, Clear reads it back to zero,
 * and neither blocks.
 */
#include "music/wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace powapon {

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Wakeup::~Wakeup() { ::close(fd_); }

void Wakeup::Ring() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

void Wakeup::Clear() const {
  std::uint64_t count;
  // One read takes the whole count, so several rings may end in a single wake-up.
  [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

}  // namespace powapon
