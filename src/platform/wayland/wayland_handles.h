#pragma once

#include <memory>

namespace zovan::platform::wayland {

// A protocol object of ours, released with the request its interface names for it
// (destroy, release) when the handle goes.
template <typename Proxy, void (*release)(Proxy*)>
struct ProxyReleaser {
  void operator()(Proxy* proxy) const { release(proxy); }
};
template <typename Proxy, void (*release)(Proxy*)>
using ProxyHandle = std::unique_ptr<Proxy, ProxyReleaser<Proxy, release>>;

}  // namespace zovan::platform::wayland
