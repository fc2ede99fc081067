#include "platform/x11/damage_watch.h"

#include <algorithm>
#include <cstdint>

#include "platform/x11/x11_error_trap.h"

namespace zovan::platform::x11 {
namespace {

// The part of `r` inside `area`, from the area's top left corner; nothing when they do not meet.
std::optional<CaptureRegion> part_inside(const XRectangle& r, const CaptureRegion& area) {
  const std::int64_t left = std::max<std::int64_t>(r.x, area.left);
  const std::int64_t top = std::max<std::int64_t>(r.y, area.top);
  const std::int64_t right =
      std::min<std::int64_t>(std::int64_t{r.x} + r.width, std::int64_t{area.left} + area.width);
  const std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{r.y} + r.height, std::int64_t{area.top} + area.height);
  if (right <= left || bottom <= top) return std::nullopt;
  return CaptureRegion{static_cast<int>(left - area.left), static_cast<int>(top - area.top),
                       static_cast<int>(right - left), static_cast<int>(bottom - top)};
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

std::optional<std::vector<CaptureRegion>> DamageWatch::changes_since_last_look(
    const CaptureRegion& area) {
  if (damage_ == 0) return std::nullopt;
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
  std::optional<std::vector<CaptureRegion>> changes;
  // A failed fetch (no list at all: an empty one is still an allocation) proves nothing.
  if (error) {
    stop_watching();
  } else if (rectangles != nullptr) {
    changes.emplace();
    for (int i = 0; i < count; ++i) {
      if (const auto part = part_inside(rectangles[i], area)) changes->push_back(*part);
    }
  }
  if (rectangles != nullptr) XFree(rectangles);
  return changes;
}

}  // namespace zovan::platform::x11
