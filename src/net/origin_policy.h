#pragma once

#include <optional>
#include <string_view>

#include "net/event_server.h"

namespace zovan::net {

// Whether a request with this Origin header (absent when nullopt) and this Host header may open
// or use a session. Under OriginPolicy::local_network: no Origin, the request's own host,
// localhost, loopback, private-range and link-local IPv4/IPv6 literals pass; public names,
// "null" and anything unparsable are refused.
bool origin_allowed(std::optional<std::string_view> origin, std::string_view host,
                    OriginPolicy policy);

}  // namespace zovan::net
