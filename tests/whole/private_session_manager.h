#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace powapon::testing {

// An X session manager of the test's own, on libSM: it listens on a local socket only, accepts
// any client, and asks its clients to save, to cancel a shutdown or to die the way a desktop's
// session manager does at a checkpoint or a log-off. Its messages are handled on a thread of its
// own, so a client that connects while the test waits for something else is answered at once.
class PrivateSessionManager {
 public:
  PrivateSessionManager();
  ~PrivateSessionManager();
  PrivateSessionManager(const PrivateSessionManager&) = delete;
  PrivateSessionManager& operator=(const PrivateSessionManager&) = delete;

  // What a client's environment needs to join this session and no other.
  std::map<std::string, std::string> Environment() const;

  // Waits until a client has registered; false when none did within the timeout.
  bool WaitForClient(std::chrono::milliseconds timeout);
  // Sends SaveYourself (both local and global state, any interaction allowed) to the client, as a
  // checkpoint or as the first step of a log-off, and waits for its SaveYourselfDone. The success
  // it reported, or false when it did not answer within the timeout.
  bool SaveYourself(bool shutdown, std::chrono::milliseconds timeout);
  // The rest of a checkpoint: every client has saved.
  void SaveComplete();
  // The log-off did not go on: another client cancelled it.
  void ShutdownCancelled();
  // The log-off goes on: the client must end.
  void Die();
  // Waits until the client has closed its connection; false when it had not within the timeout.
  bool WaitForClientToLeave(std::chrono::milliseconds timeout);

  // What the client said, one line a message, for failure reports.
  std::string Log() const;

 private:
  friend struct SessionCallbacks;

  void Serve();
  // Runs an action on the client with the manager's lock held; false when there is no client.
  bool WithClient(const std::function<void(void* smsConn)>& action);
  template <class Condition>
  bool WaitUntil(Condition condition, std::chrono::milliseconds timeout);

  TempFolder scratch_;
  std::string networkIds_;
  int listenCount_ = 0;
  void* listenObjs_ = nullptr;
  int wake_[2] = {-1, -1};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<void*> connections_;
  void* client_ = nullptr;  // the SmsConn of the client that registered last
  bool left_ = false;
  int savesDone_ = 0;
  bool lastSaveSucceeded_ = false;
  std::vector<std::string> log_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace powapon::testing
