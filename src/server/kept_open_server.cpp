// The class server's HTTP server: kept-open connections, watched and mostly answered by one loop.
#include "server/kept_open_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <netdb.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

thread_local LoopTurn* currentTurn = nullptr;

constexpr std::size_t mostIdleConnections = 2000;  // beyond these, connections are closed after their request
constexpr std::size_t readAtOnce = 256 * 1024;     // what the loop reads of one connection in one round
// What the loop reads of one request at most (the largest body the server
// takes is 1 MiB): a longer one is the pool's, which reads it within its timeouts.
constexpr std::size_t mostReadInLoop = 2 * 1024 * 1024;

// One send, without waiting: the bytes sent, 0 when the connection cannot
// take more now, or -1 when it is gone.
ssize_t SendNow(int socket, iovec* parts, std::size_t count) {
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = count;
  for (;;) {
    const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return sent;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

// Has the loop's epoll watch a connection (operation: add it, or switch it
// on again) until it has something to read, once; false with errno when it cannot.
bool WatchOnce(int epoll, int socket, int operation) {
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  event.data.fd = socket;
  return ::epoll_ctl(epoll, operation, socket, &event) == 0;
}

bool WaitFor(int socket, short what, int timeoutMs) {
  pollfd watched{socket, what, 0};
  int ready = 0;
  do ready = ::poll(&watched, 1, timeoutMs);
  while (ready < 0 && errno == EINTR);
  return ready > 0 && (watched.revents & (what | POLLHUP | POLLERR)) != 0;
}

void Address(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int got = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                       : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0) return;
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(service);
}

// A connection on a thread of the pool, read through a buffer of its own
// (which may start with what the loop read), with the library's timeouts.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(int socket, int readTimeoutMs, int writeTimeoutMs, std::string input)
      : socket_(socket), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs), buffer_(std::move(input)) {}
  bool is_readable() const override { return at_ < buffer_.size() || WaitFor(socket_, POLLIN, readTimeoutMs_); }
  bool is_writable() const override { return WaitFor(socket_, POLLOUT, writeTimeoutMs_); }
  ssize_t read(char* ptr, size_t size) override {
    if (at_ >= buffer_.size()) {
      // The request is usually there already (the connection was woken for
      // it): try first, and wait only when nothing has come yet.
      buffer_.resize(4096);
      at_ = 0;
      ssize_t got = 0;
      for (;;) {
        got = ::recv(socket_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (got >= 0) break;
        if (errno == EINTR) continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(socket_, POLLIN, readTimeoutMs_)) {
          buffer_.clear();
          return -1;
        }
      }
      buffer_.resize(static_cast<std::size_t>(got));
      if (got == 0) return 0;
    }
    const std::size_t count = std::min(size, buffer_.size() - at_);
    std::memcpy(ptr, buffer_.data() + at_, count);
    at_ += count;
    return static_cast<ssize_t>(count);
  }
  // The library writes an answer's status line and headers, then its body:
  // headers that announce a body's length are held and go out with the body
  // in one segment (or at Flush, when no body follows). Anything else (an
  // event stream's chunks, an interim answer) goes out as it is written.
  ssize_t write(const char* ptr, size_t size) override {
    if (held_.empty()) {
      if (IsHeldHeader(ptr, size)) {
        held_.assign(ptr, size);
        return static_cast<ssize_t>(size);
      }
      iovec part{const_cast<char*>(ptr), size};
      return Send(&part, 1);
    }
    for (;;) {
      iovec parts[2] = {{held_.data(), held_.size()}, {const_cast<char*>(ptr), size}};
      const ssize_t sent = Send(parts, 2);
      if (sent < 0) return -1;
      const std::size_t count = static_cast<std::size_t>(sent);
      if (count >= held_.size()) {
        const std::size_t body = count - held_.size();
        held_.clear();
        return static_cast<ssize_t>(body);
      }
      held_.erase(0, count);
    }
  }
  // Sends what is held; false when the connection cannot take it.
  bool Flush() {
    const bool sent = SendAll(held_);
    held_.clear();
    return sent;
  }
  // Sends all of bytes (the rest of an answer the loop began); false when the connection cannot take it.
  bool SendAll(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      iovec part{const_cast<char*>(bytes.data() + at), bytes.size() - at};
      const ssize_t sent = Send(&part, 1);
      if (sent < 0) return false;
      at += static_cast<std::size_t>(sent);
    }
    return true;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(socket_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(socket_, false, ip, port); }
  socket_t socket() const override { return socket_; }
  bool HoldsMore() const { return at_ < buffer_.size(); }  // the start of a next request, read already

 private:
  static bool IsHeldHeader(const char* ptr, std::size_t size) {
    const std::string_view text(ptr, size);
    return size <= 8192 && text.rfind("HTTP/1.1 ", 0) == 0 && text.size() >= 4 &&
           text.substr(text.size() - 4) == "\r\n\r\n" && text.find("\r\nContent-Length: ") != std::string_view::npos;
  }
  // One send, waiting (within the write timeout) while the connection cannot
  // take more: the bytes sent, or -1.
  ssize_t Send(iovec* parts, std::size_t count) {
    for (;;) {
      const ssize_t sent = SendNow(socket_, parts, count);
      if (sent != 0) return sent;
      if (!WaitFor(socket_, POLLOUT, writeTimeoutMs_)) return -1;
    }
  }

  int socket_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  std::string buffer_;
  std::string held_;  // an answer's headers, waiting for its body
  std::size_t at_ = 0;
};

// A request on the loop's thread: read from what the loop read of its
// connection (and what more has come, without waiting), its answer written
// into a text the loop then sends. Starved when the request is not all there:
// a thread of the pool then reads the rest, waiting for it.
class TurnStream final : public httplib::Stream {
 public:
  TurnStream(std::string& input, int socket, bool mayRead, const std::string& peerIp, int peerPort,
             const std::string& localIp, int localPort)
      : input_(input), socket_(socket), mayRead_(mayRead), peerIp_(peerIp), peerPort_(peerPort), localIp_(localIp),
        localPort_(localPort) {}
  bool is_readable() const override { return at_ < input_.size() || const_cast<TurnStream*>(this)->More(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    if (at_ >= input_.size() && !More()) return closed_ ? 0 : -1;
    const std::size_t count = std::min(size, input_.size() - at_);
    std::memcpy(ptr, input_.data() + at_, count);
    at_ += count;
    return static_cast<ssize_t>(count);
  }
  ssize_t write(const char* ptr, size_t size) override {
    output_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peerIp_;
    port = peerPort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return socket_; }

  bool Starved() const { return starved_; }
  std::size_t Consumed() const { return at_; }
  const std::string& Output() const { return output_; }

 private:
  // Reads what has come since, without waiting; false when nothing has.
  bool More() {
    if (!mayRead_ || closed_ || input_.size() >= mostReadInLoop) {
      starved_ = starved_ || !closed_;
      return false;
    }
    char bytes[4096];
    for (;;) {
      const ssize_t got = ::recv(socket_, bytes, sizeof bytes, MSG_DONTWAIT);
      if (got > 0) {
        input_.append(bytes, static_cast<std::size_t>(got));
        return true;
      }
      if (got == 0) {
        closed_ = true;
        return false;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) starved_ = true;
      else closed_ = true;
      return false;
    }
  }

  std::string& input_;
  int socket_;
  bool mayRead_;
  const std::string& peerIp_;
  int peerPort_;
  const std::string& localIp_;
  int localPort_;
  std::string output_;
  std::size_t at_ = 0;
  bool starved_ = false;
  bool closed_ = false;
};

}  // namespace

LoopTurn* LoopTurn::Current() { return currentTurn; }

// The library's pool, which stops the loop with its own: the loop hands no
// request to a pool that is gone, and none is answered once the server stops.
class KeptOpenServer::Pool final : public httplib::ThreadPool {
 public:
  Pool(KeptOpenServer& server, std::size_t size) : httplib::ThreadPool(size), server_(server) {}
  void shutdown() override {
    server_.StopWatching();
    httplib::ThreadPool::shutdown();
  }

 private:
  KeptOpenServer& server_;
};

KeptOpenServer::KeptOpenServer(std::size_t threads, LoopWork& work) : work_(work) {
  new_task_queue = [this, threads] {
    pool_ = new Pool(*this, threads);
    return pool_;
  };
}

KeptOpenServer::~KeptOpenServer() {
  StopWatching();
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

bool KeptOpenServer::StartWatching() {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || wake_ < 0) return false;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = wake_;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0) return false;
  loop_ = std::thread([this] { Loop(); });
  return true;
}

void KeptOpenServer::Wake() {
  if (std::this_thread::get_id() == loop_.get_id()) return;  // the loop sees it when it looks next
  const std::uint64_t one = 1;
  if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
    // already signalled, to the most an eventfd holds
  }
}

bool KeptOpenServer::process_and_close_socket(socket_t socket) { return Serve(socket, 0, "", ""); }

bool KeptOpenServer::Serve(int socket, std::size_t requests, std::string input, std::string unsent) {
  ConnectionStream stream(socket, static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                          static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000), std::move(input));
  bool answered = unsent.empty() || stream.SendAll(unsent);
  while (answered) {
    ++requests;
    const bool last = requests >= mostRequestsPerConnection || !is_running() || IdleFull();
    bool closed = false;
    answered = process_request(stream, last, closed, nullptr);
    if (!stream.Flush()) answered = false;
    if (!answered || closed || last) break;
    if (stream.HoldsMore()) continue;  // a request sent before its answer came
    if (KeepIdle(socket, requests)) return true;
    break;
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return answered;
}

bool KeptOpenServer::IdleFull() {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_ >= mostIdleConnections;
}

// Gives a connection to the loop, to wait there for its next request.
bool KeptOpenServer::KeepIdle(int socket, std::size_t requests) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!watching_) return false;
  // The loop learns of it before it can be woken for it.
  handedBack_.emplace_back(socket, requests);
  // A connection watched before stays in the set, switched off by its one
  // shot; it is switched on again. A new one (or a number closed and given
  // again: closing takes it out of the set) is added.
  if (!WatchOnce(epoll_, socket, EPOLL_CTL_MOD) && (errno != ENOENT || !WatchOnce(epoll_, socket, EPOLL_CTL_ADD))) {
    handedBack_.pop_back();
    return false;
  }
  ++held_;
  return true;
}

void KeptOpenServer::TakeHandedBack() {
  std::vector<std::pair<int, std::size_t>> taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken.swap(handedBack_);
  }
  const auto now = Clock::now();
  for (const auto& [socket, requests] : taken) {
    Connection& connection = connections_[socket];
    connection = Connection{};
    connection.since = now;
    connection.requests = requests;
  }
}

void KeptOpenServer::Loop() {
  epoll_event events[128];
  lastSweep_ = Clock::now();
  for (;;) {
    // While work is pending, what comes meanwhile waits for it, and is taken together when it is due.
    int timeoutMs = 1000;
    const auto due = work_.Due();
    if (due != Clock::time_point::max()) {
      const auto now = Clock::now();
      if (due > now) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
        if (WaitFor(wake_, POLLIN, static_cast<int>(wait))) TakeWake();
      }
      timeoutMs = 0;
    }
    const int ready = ::epoll_wait(epoll_, events, sizeof events / sizeof events[0], timeoutMs);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!watching_) break;
    }
    TakeHandedBack();
    for (int i = 0; i < ready; ++i) {
      const int socket = events[i].data.fd;
      if (socket == wake_) {
        TakeWake();
        continue;
      }
      const auto found = connections_.find(socket);
      if (found == connections_.end() || Deferred(found->second)) continue;
      if (!Read(socket, found->second)) {
        // Closed, or closed for sending: what came before is answered by a thread of the pool.
        if (found->second.input.empty()) Close(socket);
        else HandOverToPool(socket, "");
        continue;
      }
      Take(socket);
    }
    work_.DoDue(false);
    FinishReady();
    const auto now = Clock::now();
    if (now - lastSweep_ >= std::chrono::seconds(1)) {
      lastSweep_ = now;
      std::vector<int> old;
      for (const auto& [socket, connection] : connections_)
        if (!Deferred(connection) && now - connection.since >= std::chrono::seconds(keptOpenSeconds)) old.push_back(socket);
      for (const int socket : old) Close(socket);
    }
  }
  // Stopping: what the deferred requests wait for is done now, and they are answered.
  work_.DoDue(true);
  FinishReady();
  TakeHandedBack();
  std::vector<int> all;
  for (const auto& [socket, connection] : connections_) all.push_back(socket);
  for (const int socket : all) Close(socket);
}

// Clears the loop's wake-up (an eventfd counts the wakes until it is read).
void KeptOpenServer::TakeWake() {
  std::uint64_t count = 0;
  if (::read(wake_, &count, sizeof count) < 0) {
    // nothing to take: the other wait took it
  }
}

// Answers the deferred requests whose work is done; the others wait on.
void KeptOpenServer::FinishReady() {
  std::vector<int> waiting;
  waiting.swap(deferred_);
  for (const int socket : waiting) {
    if (connections_.at(socket).turn.ready_()) Finish(socket);
    else deferred_.push_back(socket);
  }
}

// Reads what has come on a connection; false when it is closed or failed.
bool KeptOpenServer::Read(int socket, Connection& connection) {
  char bytes[16384];
  std::size_t taken = 0;
  while (taken < readAtOnce) {
    const ssize_t got = ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got > 0) {
      connection.input.append(bytes, static_cast<std::size_t>(got));
      taken += static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
  return true;
}

// Answers the requests read on a connection, on the loop: until one is
// deferred or handed to the pool, or none is left; then the connection is
// watched again.
void KeptOpenServer::Take(int socket) {
  Connection& connection = connections_.at(socket);
  if (!connection.addressKnown) {
    Address(socket, true, connection.peerIp, connection.peerPort);
    Address(socket, false, connection.localIp, connection.localPort);
    connection.addressKnown = true;
  }
  while (!connection.input.empty()) {
    const bool last = connection.requests + 1 >= mostRequestsPerConnection || !is_running() || IdleFull();
    LoopTurn turn;
    TurnStream stream(connection.input, socket, true, connection.peerIp, connection.peerPort, connection.localIp,
                      connection.localPort);
    bool closed = false;
    currentTurn = &turn;
    const bool answered = process_request(stream, last, closed, nullptr);
    currentTurn = nullptr;
    // A request not all there yet, or one whose handler would wait: what was
    // written of its answer is dropped, and a thread of the pool answers it.
    if (stream.Starved() || turn.handOver_) return HandOverToPool(socket, "");
    ++connection.requests;
    if (turn.ready_) {
      connection.turn = std::move(turn);
      connection.requestBytes = stream.Consumed();
      connection.last = last;
      deferred_.push_back(socket);
      return;
    }
    connection.input.erase(0, stream.Consumed());
    if (!SendOrHandOver(socket, stream.Output())) return;
    if (!answered || closed || last) return Close(socket);
  }
  Rearm(socket);
}

// Gives a deferred request its answer, now that it can be made: its handler
// runs again on it, and gives it.
void KeptOpenServer::Finish(int socket) {
  Connection& connection = connections_.at(socket);
  LoopTurn turn;
  turn.answering_ = true;
  turn.answer_ = std::move(connection.turn.answer_);
  connection.turn = LoopTurn{};
  TurnStream stream(connection.input, socket, false, connection.peerIp, connection.peerPort, connection.localIp,
                    connection.localPort);
  bool closed = false;
  currentTurn = &turn;
  const bool answered = process_request(stream, connection.last, closed, nullptr);
  currentTurn = nullptr;
  connection.input.erase(0, connection.requestBytes);
  if (!SendOrHandOver(socket, stream.Output())) return;
  if (!answered || closed || connection.last) return Close(socket);
  Take(socket);
}

// Sends an answer from the loop; what the connection cannot take at once is
// sent by a thread of the pool, which goes on with the connection. False when
// the connection left the loop.
bool KeptOpenServer::SendOrHandOver(int socket, const std::string& answer) {
  std::size_t at = 0;
  while (at < answer.size()) {
    iovec part{const_cast<char*>(answer.data() + at), answer.size() - at};
    const ssize_t sent = SendNow(socket, &part, 1);
    if (sent < 0) {
      Close(socket);
      return false;
    }
    if (sent == 0) {
      HandOverToPool(socket, answer.substr(at));
      return false;
    }
    at += static_cast<std::size_t>(sent);
  }
  return true;
}

void KeptOpenServer::HandOverToPool(int socket, std::string unsent) {
  auto node = connections_.extract(socket);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --held_;
  }
  if (pool_ == nullptr) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return;
  }
  Connection& connection = node.mapped();
  pool_->enqueue([this, socket, requests = connection.requests, input = std::move(connection.input),
                  unsent = std::move(unsent)] { Serve(socket, requests, input, unsent); });
}

void KeptOpenServer::Rearm(int socket) {
  connections_.at(socket).since = Clock::now();
  if (!WatchOnce(epoll_, socket, EPOLL_CTL_MOD)) Close(socket);
}

void KeptOpenServer::Close(int socket) {
  connections_.erase(socket);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --held_;
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

void KeptOpenServer::StopWatching() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!watching_) return;
    watching_ = false;
  }
  Wake();
  if (loop_.joinable()) loop_.join();
}
