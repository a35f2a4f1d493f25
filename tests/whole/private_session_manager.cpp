/*
 * Runs a small X session manager inside the test process, so a test can steer one client through
 * saves, cancelled shutdowns and log-offs. The constructor opens the listening sockets and starts
 * a thread. That thread polls, accepts connections and lets libICE read messages, which reach the
 * static callbacks through libSM. The callbacks record what the client said in members guarded by
 * one mutex and signal a condition variable. The public methods send a message under that mutex or
 * wait on those members.
 */
#include "private_session_manager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

// libICE's own switch (exported, though not in its headers) that keeps a transport from
// listening: the manager takes no connections from the network.
extern "C" int _IceTransNoListen(const char* protocol);

namespace powapon::testing {
namespace {

// The callbacks are plain functions registered with null client data, so they find their object
// here. That is why a second manager at the same time is refused.
PrivateSessionManager* manager = nullptr;

// libICE frees the host name after the call.
Bool AcceptAnyHost(char*) { return True; }

// A broken connection is handled where IceProcessMessages reports it; libICE's default would
// end the whole test.
void IgnoreIoError(IceConn) {}

}  // namespace

// libSM calls these on the manager's thread, with the manager's lock held.
struct SessionCallbacks {
  // The id a client brings from an earlier session is dropped and a fresh one is generated for it.
  // A later registration takes over client_, so the public methods then address the newest client.
  static Status RegisterClient(SmsConn conn, SmPointer, char* previousId) {
    ::free(previousId);
    char* id = SmsGenerateClientID(conn);
    const Status replied = SmsRegisterClientReply(conn, id);
    ::free(id);
    manager->client_ = conn;
    manager->log_.push_back("RegisterClient");
    manager->changed_.notify_all();
    return replied;
  }
  // Permission is given at once: no queue of clients wanting to interact is kept.
  static void InteractRequest(SmsConn conn, SmPointer, int) {
    manager->log_.push_back("InteractRequest");
    SmsInteract(conn);
  }
  // A cancel is only logged here; telling the client that the shutdown is off is left to
  // ShutdownCancelled().
  static void InteractDone(SmsConn, SmPointer, Bool cancelShutdown) {
    manager->log_.push_back(cancelShutdown ? "InteractDone cancel" : "InteractDone");
  }
  static void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
    manager->log_.push_back("SaveYourselfRequest");
  }
  // Phase 2 starts as soon as it is asked for, without waiting for other clients to finish phase
  // 1.
  static void Phase2Request(SmsConn conn, SmPointer) {
    manager->log_.push_back("SaveYourselfPhase2Request");
    SmsSaveYourselfPhase2(conn);
  }
  static void SaveYourselfDone(SmsConn, SmPointer, Bool success) {
    manager->log_.push_back(success ? "SaveYourselfDone" : "SaveYourselfDone failed");
    // SaveYourself() waits for the count to grow and then reads this result; both change under the
    // same lock, so it can't see one without the other.
    manager->lastSaveSucceeded_ = success;
    ++manager->savesDone_;
    manager->changed_.notify_all();
  }
  static void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    manager->log_.push_back("CloseConnection");
    if (manager->client_ == conn) {
      manager->client_ = nullptr;
      manager->left_ = true;
    }
    // The ICE connection has to be fetched first, because SmsCleanUp frees conn.
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    // Without negotiation the close doesn't wait for the other side to agree.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    manager->connections_.erase(std::remove(manager->connections_.begin(), manager->connections_.end(), ice),
                                manager->connections_.end());
    manager->changed_.notify_all();
  }
  // Properties are freed and not kept, which is why GetProperties answers with an empty list.
  static void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    ::free(properties);
  }
  static void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) ::free(names[i]);
    ::free(names);
  }
  static void GetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

  // libSM calls this for each new client connection. The mask names the callbacks that are filled
  // in, and a non-zero return accepts the client.
  static Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = Phase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
  }
};

PrivateSessionManager::PrivateSessionManager() {
  if (manager) throw std::logic_error("one session manager at a time");
  manager = this;
  char error[256] = "";
  IceSetIOErrorHandler(IgnoreIoError);
  if (!SmsInitialize("powapon-tests", "1.0", SessionCallbacks::NewClient, nullptr, AcceptAnyHost, sizeof error, error))
    throw std::runtime_error(std::string("SmsInitialize: ") + error);
  // This must come before IceListenForConnections, which opens the transports.
  _IceTransNoListen("tcp");
  IceListenObj* objs = nullptr;
  if (!IceListenForConnections(&listenCount_, &objs, sizeof error, error))
    throw std::runtime_error(std::string("IceListenForConnections: ") + error);
  listenObjs_ = objs;
  // A client that offers no authentication data is let in by this host check.
  for (int i = 0; i < listenCount_; ++i) IceSetHostBasedAuthProc(objs[i], AcceptAnyHost);
  char* ids = IceComposeNetworkIdList(listenCount_, objs);
  networkIds_ = ids;
  ::free(ids);
  if (::pipe(wake_) != 0) throw std::runtime_error("pipe failed");
  // Started last, since Serve() uses the listen objects and the wake pipe from its first round.
  thread_ = std::thread([this] { Serve(); });
}

// The thread is joined before anything it uses is closed or freed, so the rest can run without the
// lock.
PrivateSessionManager::~PrivateSessionManager() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // The byte ends a poll in progress at once instead of at its timeout.
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
  thread_.join();
  for (void* connection : connections_) {
    IceSetShutdownNegotiation(static_cast<IceConn>(connection), False);
    IceCloseConnection(static_cast<IceConn>(connection));
  }
  IceFreeListenObjs(listenCount_, static_cast<IceListenObj*>(listenObjs_));
  ::close(wake_[0]);
  ::close(wake_[1]);
  manager = nullptr;
}

std::map<std::string, std::string> PrivateSessionManager::Environment() const {
  // An authority file that does not exist: the client offers no cookie, and the manager asks for none.
  return {{"SESSION_MANAGER", networkIds_}, {"ICEAUTHORITY", (scratch_.Path() / "iceauthority").string()}};
}

// The lock is released during poll, so the test's thread can send and wait meanwhile, and is held
// while messages are handled.
void PrivateSessionManager::Serve() {
  auto* objs = static_cast<IceListenObj*>(listenObjs_);
  for (;;) {
    // Order matters: the wake pipe, then the listeners, then the connections. With one listener
    // and two connections, the listener is at 1 and the connections at 2 and 3.
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      for (int i = 0; i < listenCount_; ++i) fds.push_back({IceGetListenConnectionNumber(objs[i]), POLLIN, 0});
      for (void* connection : connections_)
        fds.push_back({IceConnectionNumber(static_cast<IceConn>(connection)), POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 200) <= 0) continue;

    std::lock_guard lock(mutex_);
    if (stop_) return;
    // A connection accepted here isn't in fds yet, so its messages are handled from the next round
    // on.
    for (int i = 0; i < listenCount_; ++i) {
      if (!(fds[1 + i].revents & POLLIN)) continue;
      IceAcceptStatus status;
      if (IceConn connection = IceAcceptConnection(objs[i], &status)) connections_.push_back(connection);
    }
    const std::size_t first = 1 + listenCount_;
    // Gathered in a separate list because callbacks erase from connections_ while messages are
    // processed.
    std::vector<IceConn> ready;
    for (std::size_t i = first; i < fds.size(); ++i) {
      // Any event counts, not just POLLIN, so a hang-up also reaches IceProcessMessages.
      if (!fds[i].revents) continue;
      for (void* connection : connections_)
        if (IceConnectionNumber(static_cast<IceConn>(connection)) == fds[i].fd)
          ready.push_back(static_cast<IceConn>(connection));
    }
    for (IceConn connection : ready) {
      // A callback may have closed it already.
      if (std::find(connections_.begin(), connections_.end(), connection) == connections_.end()) continue;
      const IceProcessMessagesStatus status = IceProcessMessages(connection, nullptr, nullptr);
      const IceConnectStatus state = IceConnectionStatus(connection);
      if (status == IceProcessMessagesIOError || state == IceConnectIOError || state == IceConnectRejected) {
        log_.push_back("connection lost");
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
        connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
        // A client that vanishes without a CloseConnection message counts as having left too.
        if (client_ && SmsGetIceConnection(static_cast<SmsConn>(client_)) == connection) {
          client_ = nullptr;
          left_ = true;
        }
        changed_.notify_all();
      }
    }
  }
}

// The condition runs with the mutex held, so it may read the guarded members but must not lock.
// The result is the condition's value when the wait ends.
template <class Condition>
bool PrivateSessionManager::WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, condition);
}

// The lock keeps the test's calls into libSM apart from the thread's. The action must not call a
// method that locks, as the mutex isn't recursive.
bool PrivateSessionManager::WithClient(const std::function<void(void*)>& action) {
  std::lock_guard lock(mutex_);
  if (!client_) return false;
  action(client_);
  return true;
}

bool PrivateSessionManager::WaitForClient(std::chrono::milliseconds timeout) {
  return WaitUntil([this] { return client_ != nullptr; }, timeout);
}

bool PrivateSessionManager::SaveYourself(bool shutdown, std::chrono::milliseconds timeout) {
  int before = 0;
  const bool sent = WithClient([&](void* conn) {
    // Read under the lock that covers the send, so the reply can't be counted too early. With two
    // saves done, before is 2 and the reply makes savesDone_ 3, which ends the wait.
    before = savesDone_;
    SmsSaveYourself(static_cast<SmsConn>(conn), SmSaveBoth, shutdown ? True : False, SmInteractStyleAny, False);
  });
  if (!sent || !WaitUntil([&] { return savesDone_ > before; }, timeout)) return false;
  // WaitUntil has released the lock by now, so it is taken again for the result.
  std::lock_guard lock(mutex_);
  return lastSaveSucceeded_;
}

void PrivateSessionManager::SaveComplete() {
  WithClient([](void* conn) { SmsSaveComplete(static_cast<SmsConn>(conn)); });
}

void PrivateSessionManager::ShutdownCancelled() {
  WithClient([](void* conn) { SmsShutdownCancelled(static_cast<SmsConn>(conn)); });
}

// Only sends the message; WaitForClientToLeave() tells whether the client obeyed. Without a client
// nothing happens.
void PrivateSessionManager::Die() {
  WithClient([](void* conn) { SmsDie(static_cast<SmsConn>(conn)); });
}

// left_ is never set back, so once a registered client has gone this returns true at once.
bool PrivateSessionManager::WaitForClientToLeave(std::chrono::milliseconds timeout) {
  return WaitUntil([this] { return left_; }, timeout);
}

std::string PrivateSessionManager::Log() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const std::string& line : log_) text += line + "\n";
  return text;
}

}  // namespace powapon::testing
