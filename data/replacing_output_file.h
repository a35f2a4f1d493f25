#pragma once

#include <string>

#include "base/file_descriptor.h"
#include "data/byte_stream.h"
#include "data/in_out_error.h"

namespace powapon {

// A file opened for writing that takes the place of the file at its path only when it is closed.
// The bytes go to a new file in the same folder; Close flushes it to disk and renames it over the
// old one, so a failure, a crash or a kill before then leaves the old file whole. A Close with a
// failure pending (a write or flush that failed), or whose own sync or close fails, removes the new
// file instead; a Close that succeeds removes the new files that killed saves left behind.
// To the user it behaves like a file emptied and rewritten: a file they may not write fails to open
// with code 5 and stays as it was, a missing file is created, a missing folder gives code 3, a
// folder, FIFO, socket or device is refused with code 5, and the new file keeps the old one's
// permissions. Only where the folder takes no new file, or would not let the new file replace the
// old one (a sticky folder and a file of another user's), is the file rewritten in place,
// unprotected. A symbolic link is followed, also to a file that does not exist yet: the file it
// names is the one replaced or created, and the new file is made in that file's folder.
class ReplacingOutputFile final : public ByteSink {
 public:
  ReplacingOutputFile() = default;
  ReplacingOutputFile(const ReplacingOutputFile&) = delete;
  ReplacingOutputFile& operator=(const ReplacingOutputFile&) = delete;
  // A file never closed leaves the old file as it was.
  ~ReplacingOutputFile() override;

  void Open(const std::string& path, InOutResult& result);
  // Renames the new file over the old one, unless result holds a failure or a step fails.
  void Close(InOutResult& result);
  void Write(std::span<const char> bytes) override;

 private:
  void CreateNewFile(bool replacing, InOutResult& result);
  void OpenInPlace(InOutResult& result);
  std::string TemporaryPrefix() const;
  void Discard();

  std::string target_;     // the file to replace, symbolic links followed
  std::string folder_;     // its folder, ending with "/"
  std::string temporary_;  // the new file until it is renamed; empty when writing in place
  FileDescriptor file_;
};

}  // namespace powapon
