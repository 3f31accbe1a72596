// The class server's HTTP server (cpp-httplib): connections kept open between
// requests, and the quick requests of a class in flight answered on one thread.
//
// A page sends a line a second. Opening a connection for each costs the
// server more than the line, and so does waking a thread for each: with two
// hundred students that is two hundred wakeups a second, most of the server's
// time. Here a connection's first request is answered by the library's thread
// pool; after it, with no request under way, the connection is watched by one
// loop (epoll). The loop reads what has come on every connection at once and
// has the handler answer it there. A handler that would wait (for the disk, or
// to send a long answer) hands its request to the pool instead; one whose
// answer waits for work the loop does anyway (a commit) defers it, and it is
// answered when that work is done. While such work is pending the loop sleeps
// until it is due, so the requests of that time are taken together.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

// What the server's owner does on the loop's thread.
class LoopWork {
 public:
  virtual ~LoopWork() = default;
  // When the work that deferred requests wait for is next due; max() when nothing waits.
  virtual std::chrono::steady_clock::time_point Due() = 0;
  // Does that work when it is due, or (force, the server stops) now.
  virtual void DoDue(bool force) = 0;
};

// A request's turn on the loop, as its handler sees it.
class LoopTurn {
 public:
  // The turn of the request this thread is handling; null on a thread of the pool.
  static LoopTurn* Current();

  // The handler would wait here: a thread of the pool answers the request instead.
  void HandOver() { handOver_ = true; }
  // The answer can be given once ready() is true: the loop then has the
  // handler run again on the same request, and it calls GiveAnswer.
  void Defer(std::function<bool()> ready, std::function<void(httplib::Response&)> answer) {
    ready_ = std::move(ready);
    answer_ = std::move(answer);
  }
  // True in the second run of a deferred request: the handler gives its answer.
  bool Answering() const { return answering_; }
  void GiveAnswer(httplib::Response& res) const { answer_(res); }

 private:
  friend class KeptOpenServer;
  bool handOver_ = false;
  bool answering_ = false;
  std::function<bool()> ready_;
  std::function<void(httplib::Response&)> answer_;
};

class KeptOpenServer : public httplib::Server {
 public:
  KeptOpenServer(std::size_t threads, LoopWork& work);
  ~KeptOpenServer() override;

  // Starts the loop that watches kept-open connections; false when it cannot.
  bool StartWatching();
  // The work deferred requests wait for was done (by a thread other than the loop's).
  void Wake();
  // Stops the loop: the requests it deferred are answered, its connections closed.
  void StopWatching();

  static constexpr int keptOpenSeconds = 5;  // an idle connection is closed after this
  static constexpr std::size_t mostRequestsPerConnection = 10000;

 private:
  class Pool;
  // A kept-open connection the loop holds.
  struct Connection {
    std::chrono::steady_clock::time_point since;  // idle since
    std::size_t requests = 0;                     // answered on it
    std::string input;                            // read, not yet answered
    std::string peerIp, localIp;                  // asked once
    int peerPort = 0, localPort = 0;
    bool addressKnown = false;
    // A deferred request: its turn (deferred while it says what it waits
    // for), its length at the start of input, and whether the connection
    // closes after it.
    LoopTurn turn;
    std::size_t requestBytes = 0;
    bool last = false;
  };

  bool process_and_close_socket(socket_t socket) override;
  // Answers a connection's requests on a thread of the pool (unsent: an
  // answer to finish sending first; input: what the loop read already), then
  // gives it back to the loop or closes it.
  bool Serve(int socket, std::size_t requests, std::string input, std::string unsent);
  bool KeepIdle(int socket, std::size_t requests);
  bool IdleFull();

  static bool Deferred(const Connection& connection) { return static_cast<bool>(connection.turn.ready_); }
  void Loop();
  void TakeWake();
  void FinishReady();
  void TakeHandedBack();
  bool Read(int socket, Connection& connection);
  void Take(int socket);
  void Finish(int socket);
  bool SendOrHandOver(int socket, const std::string& answer);
  void HandOverToPool(int socket, std::string unsent);
  void Rearm(int socket);
  void Close(int socket);

  LoopWork& work_;
  Pool* pool_ = nullptr;  // the library's, while it listens

  std::mutex mutex_;  // watching_ and handedBack_
  bool watching_ = true;
  std::vector<std::pair<int, std::size_t>> handedBack_;  // by the pool: sockets and their requests so far
  std::size_t held_ = 0;                                 // connections the loop holds
  int epoll_ = -1;
  int wake_ = -1;  // an eventfd: the loop's wake-up
  std::thread loop_;

  // The loop's own.
  std::map<int, Connection> connections_;
  std::vector<int> deferred_;
  std::chrono::steady_clock::time_point lastSweep_;
};
