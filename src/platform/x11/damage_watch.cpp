#include "platform/x11/damage_watch.h"

#include <cstdint>

#include "platform/x11/x11_error_trap.h"

namespace zovan::platform::x11 {
namespace {

bool meet(const XRectangle& r, const CaptureRegion& area) {
  const std::int64_t left = std::int64_t{area.left}, top = std::int64_t{area.top};
  return r.x < left + area.width && left < r.x + std::int64_t{r.width} && r.y < top + area.height &&
         top < r.y + std::int64_t{r.height};
}

}  // namespace

DamageWatch::DamageWatch(Display* display) : display_(display) {
  int error_base = 0, fixes_events = 0, fixes_errors = 0;
  int major = 1, minor = 1, fixes_major = 2, fixes_minor = 0;
  if (!XDamageQueryExtension(display_, &event_base_, &error_base) ||
      !XDamageQueryVersion(display_, &major, &minor) ||
      !XFixesQueryExtension(display_, &fixes_events, &fixes_errors) ||
      !XFixesQueryVersion(display_, &fixes_major, &fixes_minor)) {
    return;
  }
  const auto error = run_trapping_errors(display_, [&] {
    // Damage to the root window covers every window drawn on it: the whole screen.
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportNonEmpty);
    parts_ = XFixesCreateRegion(display_, nullptr, 0);
  });
  if (error) stop_watching();
}

DamageWatch::~DamageWatch() { stop_watching(); }

void DamageWatch::stop_watching() {
  // After an error either may be unknown to the server; its complaint must not end the process.
  run_trapping_errors(display_, [&] {
    if (damage_ != 0) XDamageDestroy(display_, damage_);
    if (parts_ != 0) XFixesDestroyRegion(display_, parts_);
  });
  damage_ = 0;
  parts_ = 0;
}

bool DamageWatch::changed_since_last_look(const CaptureRegion& area) {
  if (damage_ == 0) return true;
  XRectangle* rectangles = nullptr;
  int count = 0;
  const auto error = run_trapping_errors(display_, [&] {
    // Empties the damage and hands over what it held: drawing from now on counts for next time.
    XDamageSubtract(display_, damage_, None, parts_);
    rectangles = XFixesFetchRegion(display_, parts_, &count);
  });
  // Only the first notice after each emptying arrives, and nothing here waits for them.
  XEvent notice;
  while (XCheckTypedEvent(display_, event_base_ + XDamageNotify, &notice)) {
  }
  // A failed fetch (no list at all: an empty one is still an allocation) proves nothing.
  bool changed = rectangles == nullptr;
  if (error) {
    stop_watching();
    changed = true;
  }
  for (int i = 0; i < count && rectangles != nullptr && !changed; ++i) {
    changed = meet(rectangles[i], area);
  }
  if (rectangles != nullptr) XFree(rectangles);
  return changed;
}

}  // namespace zovan::platform::x11
