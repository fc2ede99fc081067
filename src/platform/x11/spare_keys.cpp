#include "platform/x11/spare_keys.h"

#include <algorithm>
#include <stdexcept>

namespace zovan::platform::x11 {
namespace {

void map_keycode(Display* display, KeyCode keycode, KeySym keysym) {
  KeySym symbols[2] = {keysym, keysym};  // the same with and without Shift
  XChangeKeyboardMapping(display, keycode, 2, symbols, 1);
}

bool holds(Display* display, KeyCode keycode, KeySym keysym) {
  int per_keycode = 0;
  KeySym* symbols = XGetKeyboardMapping(display, keycode, 1, &per_keycode);
  const bool held = symbols != nullptr && per_keycode > 0 && symbols[0] == keysym;
  if (symbols != nullptr) XFree(symbols);
  return held;
}

}  // namespace

SpareKeys::SpareKeys(XTestConnection& connection)
    : connection_(connection), restorer_([this] { restore_when_settled(); }) {}

SpareKeys::~SpareKeys() {
  {
    auto lock = connection_.lock();
    stopping_ = true;
  }
  wake_.notify_all();
  restorer_.join();
  auto lock = connection_.lock();
  if (loans_.empty()) return;
  std::this_thread::sleep_until(last_use() + settle_time);
  restore_all();
}

std::vector<KeyCode> SpareKeys::lent_keycodes() {
  drop_lost_loans();
  std::vector<KeyCode> keycodes;
  for (const auto& loan : loans_) keycodes.push_back(loan.keycode);
  return keycodes;
}

KeyCode SpareKeys::lend(KeySym keysym, const std::vector<KeyCode>& spare) {
  for (auto& loan : loans_) {
    if (loan.keysym == keysym) {
      loan.last_use = Clock::now();
      return loan.keycode;
    }
  }
  if (spare.empty()) {
    throw std::runtime_error("the keyboard map has no free keycode to type a character it lacks");
  }
  Display* display = connection_.display();
  for (const KeyCode keycode : spare) {
    if (std::none_of(loans_.begin(), loans_.end(),
                     [&](const Loan& loan) { return loan.keycode == keycode; })) {
      map_keycode(display, keycode, keysym);
      loans_.push_back({keysym, keycode, Clock::now()});
      wake_.notify_all();
      return keycode;
    }
  }
  // Every spare keycode is lent: the oldest loan changes hands once clients are done with it.
  auto oldest = std::min_element(loans_.begin(), loans_.end(), [](const Loan& a, const Loan& b) {
    return a.last_use < b.last_use;
  });
  XSync(display, False);
  std::this_thread::sleep_until(oldest->last_use + settle_time);
  map_keycode(display, oldest->keycode, keysym);
  *oldest = {keysym, oldest->keycode, Clock::now()};
  return oldest->keycode;
}

void SpareKeys::restore_when_settled() {
  auto lock = connection_.lock();
  while (!stopping_) {
    if (loans_.empty()) {
      wake_.wait(lock);
    } else if (const auto due = last_use() + settle_time; Clock::now() < due) {
      wake_.wait_until(lock, due);
    } else {
      restore_all();
    }
  }
}

void SpareKeys::drop_lost_loans() {
  Display* display = connection_.display();
  std::erase_if(loans_,
                [&](const Loan& loan) { return !holds(display, loan.keycode, loan.keysym); });
}

void SpareKeys::restore_all() {
  // A keycode the keymap gave another meaning since is not ours to clear.
  drop_lost_loans();
  Display* display = connection_.display();
  for (const auto& loan : loans_) map_keycode(display, loan.keycode, NoSymbol);
  loans_.clear();
  connection_.settle();
}

SpareKeys::Clock::time_point SpareKeys::last_use() const {
  auto latest = Clock::time_point::min();
  for (const auto& loan : loans_) latest = std::max(latest, loan.last_use);
  return latest;
}

}  // namespace zovan::platform::x11
