#pragma once

namespace powapon {

// A file descriptor that another thread rings to wake whoever polls it (an eventfd).
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  int Fd() const { return fd_; }
  // Thread-safe.
  void Ring() const;
  // Takes the rings so far; the descriptor polls quiet again.
  void Clear() const;

 private:
  int fd_;
};

}  // namespace powapon
