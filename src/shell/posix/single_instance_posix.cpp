// One instance per user and display: an exclusive lock on a file in the user's runtime folder,
// held for the life of the process (the system drops it when the process ends, however it ends),
// and a Unix socket beside it on which later starts ask for the window.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/diagnostics.h"
#include "shell/single_instance.h"

namespace zovan::shell {
namespace {

using namespace std::chrono_literals;

constexpr char show_request[] = "show\n";
// How long a second start waits for the first to listen: it may have taken the lock a moment
// before.
constexpr auto listen_wait = 5s;

std::runtime_error failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The user's own folder for runtime files: $XDG_RUNTIME_DIR, or else one made for it in /tmp
// that nobody else can own or enter.
std::string runtime_folder() {
  const char* given = std::getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && given[0] == '/') return given;
  const std::string folder = "/tmp/zovan-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw failure("mkdir " + folder);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) throw failure("lstat " + folder);
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
    throw std::runtime_error(folder + " is not a private folder of this user; set XDG_RUNTIME_DIR");
  }
  return folder;
}

// The display this process shows its window on, as a file name part: ":1.0" and ":1" are one X
// display; a Wayland display is named by its socket.
std::string display_key() {
  std::string name;
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
    name = std::string("wayland-") + wayland;
  } else if (const char* x = std::getenv("DISPLAY"); x && *x) {
    name = std::regex_replace(std::string("x11-") + x, std::regex(R"((:\d+)\.\d+$)"), "$1");
  } else {
    name = "no-display";
  }
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_';
    if (!plain) c = '_';
  }
  return name;
}

sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    throw std::runtime_error("the socket path " + path +
                             " is too long; set a shorter XDG_RUNTIME_DIR");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Asks the holder of the claim to show its window; false when it could not be reached.
bool ask_to_show(const std::string& socket_path) {
  const sockaddr_un address = socket_address(socket_path);
  const auto deadline = std::chrono::steady_clock::now() + listen_wait;
  for (;;) {
    Descriptor peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (peer.get() < 0) return false;
    if (::connect(peer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return ::send(peer.get(), show_request, sizeof show_request - 1, MSG_NOSIGNAL) ==
             static_cast<ssize_t>(sizeof show_request - 1);
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

class PosixSingleInstance final : public SingleInstance {
 public:
  PosixSingleInstance(int lock, int listener) : lock_(lock), listener_(listener) {}

  void serve_show_requests(std::function<void()> show) override {
    std::thread([fd = listener_.get(), show = std::move(show)] { serve(fd, show); }).detach();
  }

 private:
  static void serve(int listener, const std::function<void()>& show) {
    for (;;) {
      Descriptor peer(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
      if (peer.get() < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        write_event_report(std::string("single instance: accept failed: ") + std::strerror(errno));
        return;
      }
      // The folder is the user's own; the peer's user is checked all the same.
      ucred who{};
      socklen_t size = sizeof who;
      if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &who, &size) != 0 ||
          who.uid != ::getuid()) {
        continue;
      }
      char request[sizeof show_request] = {};
      const ssize_t got = ::recv(peer.get(), request, sizeof request - 1, 0);
      if (got == static_cast<ssize_t>(sizeof show_request - 1) &&
          std::string_view(request, got) == show_request) {
        show();
      }
    }
  }

  Descriptor lock_;
  Descriptor listener_;
};

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim() {
  const std::string base = runtime_folder() + "/zovan-" + display_key();
  const std::string lock_path = base + ".lock", socket_path = base + ".socket";
  const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) throw failure("open " + lock_path);
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const int held = errno;
    ::close(lock);
    if (held != EWOULDBLOCK) throw failure("flock " + lock_path);
    if (!ask_to_show(socket_path)) {
      write_event_report("the running ZOVAN did not answer on " + socket_path);
    }
    return nullptr;
  }
  Descriptor held_lock(lock);
  // Under the lock, a socket left behind by an earlier holder that ended is no one's.
  ::unlink(socket_path.c_str());
  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) throw failure("socket");
  const sockaddr_un address = socket_address(socket_path);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw failure("bind " + socket_path);
  }
  // Requests wait in the queue until serve_show_requests starts answering them.
  if (::listen(listener.get(), 8) != 0) throw failure("listen " + socket_path);
  return std::make_unique<PosixSingleInstance>(held_lock.release(), listener.release());
}

}  // namespace zovan::shell
