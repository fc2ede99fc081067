#pragma once

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "platform/x11/xtest_connection.h"

namespace zovan::platform::x11 {

// Lends keycodes that carry no symbol to keysyms the keymap lacks, and gives them back.
// A client reads a changed mapping only when it gets to the key event, so a lent keycode must
// keep its keysym until every client has handled the stroke: restoring at once loses the key,
// and 20 ms is enough on an idle machine but not under load. So loans are given back by a
// thread of their own once no lent key has been used for settle_time, and a caller never waits
// for that unless every spare keycode is lent.
class SpareKeys {
 public:
  static constexpr std::chrono::milliseconds settle_time{250};

  // `connection` must outlive this object.
  explicit SpareKeys(XTestConnection& connection);
  // Waits until the last stroke has settled, then restores every loan.
  ~SpareKeys();
  SpareKeys(const SpareKeys&) = delete;
  SpareKeys& operator=(const SpareKeys&) = delete;

  // The keycodes on loan now, which a keymap lookup must treat as spare. Loans whose keycode
  // no longer gives their keysym (the keymap was replaced, say by a layout switch) are dropped
  // first. Call while holding the connection's lock.
  std::vector<KeyCode> lent_keycodes();
  // A keycode giving `keysym`, to be struck at once: its loan if it has one, else a keycode of
  // `spare` mapped for it. With every spare keycode lent, takes over the least recently used
  // loan once it has settled. Call while holding the connection's lock. Throws
  // std::runtime_error when `spare` is empty.
  KeyCode lend(KeySym keysym, const std::vector<KeyCode>& spare);

 private:
  using Clock = std::chrono::steady_clock;
  struct Loan {
    KeySym keysym;
    KeyCode keycode;
    Clock::time_point last_use;
  };

  void restore_when_settled();
  void restore_all();
  void drop_lost_loans();
  Clock::time_point last_use() const;

  XTestConnection& connection_;
  std::vector<Loan> loans_;  // guarded by the connection's lock
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread restorer_;
};

}  // namespace zovan::platform::x11
