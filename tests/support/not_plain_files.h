#pragma once

#ifndef __EMSCRIPTEN__
#include <linux/capability.h>
#include <sys/prctl.h>
#endif
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace powapon::testing {

// The kinds of file that are not plain files, each made at a path. None of them may hold a reader:
// a FIFO waits for a writer, the zero device never ends.
enum class SpecialFile { Folder, Fifo, Socket, Device };

inline const char* NameOf(SpecialFile kind) {
  switch (kind) {
    case SpecialFile::Folder: return "Folder";
    case SpecialFile::Fifo: return "Fifo";
    case SpecialFile::Socket: return "Socket";
    case SpecialFile::Device: return "Device";
  }
  return "";
}

// Makes one at path; false when it could not. The device is a node of its own for the zero device
// (only root may make one): a link to /dev/zero would put the system's own device in the way of a
// save that goes wrong.
inline bool MakeSpecialFile(SpecialFile kind, const std::string& path) {
  std::filesystem::remove(path);
  switch (kind) {
    case SpecialFile::Folder: return std::filesystem::create_directory(path);
    case SpecialFile::Fifo: return ::mkfifo(path.c_str(), 0666) == 0;
    case SpecialFile::Device: return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    case SpecialFile::Socket: {
      // The socket file stays after its descriptor is closed; nobody listens on it.
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof(address.sun_path)) return false;
      std::strcpy(address.sun_path, path.c_str());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
      if (fd >= 0) ::close(fd);
      return bound;
    }
  }
  return false;
}

// Subjects this process, and the programs it starts, to the permission bits of files even when it
// runs as root: it gives up the capabilities that let root read and write any file. False when
// they could not be given up.
inline bool DropFilePermissionOverride() {
  if (::geteuid() != 0) return true;
#ifdef __EMSCRIPTEN__
  // The browser's engine has no capabilities to give up.
  return false;
#else
  constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
  for (const int cap : kOverrides)
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : kOverrides) {
    const unsigned bit = 1u << (cap % 32);
    data[cap / 32].effective &= ~bit;
    data[cap / 32].permitted &= ~bit;
    data[cap / 32].inheritable &= ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
#endif
}

}  // namespace powapon::testing
