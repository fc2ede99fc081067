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

// Whether a request's Host header names this machine in a way no other site can: an IP
// literal, "localhost" or a name under it, `own_name` (the machine's host name), its first
// label alone or under ".local". Any other name may be one an attacker's DNS points at this
// machine for a page of theirs (DNS rebinding), so it is refused. An absent or empty header
// passes: browsers always send one. Names compare without case and without one final dot.
bool host_allowed(std::string_view host_header, std::string_view own_name);

}  // namespace zovan::net
