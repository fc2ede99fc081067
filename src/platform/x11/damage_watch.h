#pragma once

#include <optional>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include "platform/screen_source.h"

namespace zovan::platform::x11 {

// Which parts of the screen X clients have drawn on since the last look, through the DAMAGE
// extension, so a grabber can skip reading pixels that cannot have changed. Without the
// extension (or after any error from it) every look answers "changed". The caller holds
// lock_x11_extensions() around every call, construction and destruction included.
class DamageWatch {
 public:
  explicit DamageWatch(Display* display);
  ~DamageWatch();
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

  // The parts of `area` that may have been drawn on since the previous call, or since the watch
  // was made, in coordinates from its top left corner (disjoint; none when nothing was); nothing
  // when that is not known. Forgets all damage seen so far, wherever it was.
  std::optional<std::vector<CaptureRegion>> changes_since_last_look(const CaptureRegion& area);

 private:
  void stop_watching();

  Display* display_;
  int event_base_ = 0;
  Damage damage_ = 0;
  XserverRegion parts_ = 0;
};

}  // namespace zovan::platform::x11
