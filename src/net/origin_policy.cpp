#include "net/origin_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include <boost/url/authority_view.hpp>
#include <boost/url/ipv4_address.hpp>
#include <boost/url/ipv6_address.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace zovan::net {
namespace {

namespace urls = boost::urls;

// A host in one spelling per address, so that equal hosts compare equal as text.
struct Host {
  urls::host_type type = urls::host_type::none;
  std::string text;  // lower-case name, or the address in its canonical form
  urls::ipv4_address ipv4;
  urls::ipv6_address ipv6;

  friend bool operator==(const Host& a, const Host& b) {
    return a.type == b.type && a.text == b.text;
  }
};

template <typename View>
Host host_of(const View& view) {
  Host host;
  host.type = view.host_type();
  switch (host.type) {
    case urls::host_type::ipv4:
      host.ipv4 = view.host_ipv4_address();
      host.text = host.ipv4.to_string();
      break;
    case urls::host_type::ipv6:
      host.ipv6 = view.host_ipv6_address();
      host.text = host.ipv6.to_string();
      break;
    default:
      host.text = view.host();
      std::transform(host.text.begin(), host.text.end(), host.text.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      break;
  }
  return host;
}

// The host of a serialized origin (scheme "://" host [":" port]); nullopt for anything else,
// "null" included.
std::optional<Host> origin_host(std::string_view origin) {
  const auto url = urls::parse_uri(origin);
  if (!url || !url->has_authority() || url->has_userinfo() || !url->encoded_path().empty() ||
      url->has_query() || url->has_fragment()) {
    return std::nullopt;
  }
  Host host = host_of(*url);
  if (host.text.empty()) return std::nullopt;
  return host;
}

std::optional<Host> request_host(std::string_view host_header) {
  const auto authority = urls::parse_authority(host_header);
  if (!authority || authority->has_userinfo()) return std::nullopt;
  Host host = host_of(*authority);
  if (host.text.empty()) return std::nullopt;
  return host;
}

bool is_local_ipv4(const urls::ipv4_address& address) {
  const std::uint32_t a = address.to_uint();
  const auto in = [a](std::uint32_t network, int prefix) {
    return (a >> (32 - prefix)) == (network >> (32 - prefix));
  };
  return in(0x7f000000, 8)       // 127.0.0.0/8 loopback
         || in(0x0a000000, 8)    // 10.0.0.0/8
         || in(0xac100000, 12)   // 172.16.0.0/12
         || in(0xc0a80000, 16)   // 192.168.0.0/16
         || in(0xa9fe0000, 16);  // 169.254.0.0/16 link-local
}

bool is_local_ipv6(const urls::ipv6_address& address) {
  const auto bytes = address.to_bytes();
  if (address.is_loopback()) return true;
  if ((bytes[0] & 0xfe) == 0xfc) return true;                      // fc00::/7 unique local
  if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80) return true;  // fe80::/10 link-local
  if (address.is_v4_mapped()) {
    // ::ffff:a.b.c.d is the IPv4 host a.b.c.d.
    return is_local_ipv4(urls::ipv4_address(
        urls::ipv4_address::bytes_type{bytes[12], bytes[13], bytes[14], bytes[15]}));
  }
  return false;
}

bool is_local(const Host& host) {
  switch (host.type) {
    case urls::host_type::name:
      return host.text == "localhost";
    case urls::host_type::ipv4:
      return is_local_ipv4(host.ipv4);
    case urls::host_type::ipv6:
      return is_local_ipv6(host.ipv6);
    default:
      return false;
  }
}

std::string lower_name(std::string_view name) {
  std::string text(name);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (text.ends_with('.')) text.pop_back();
  return text;
}

}  // namespace

bool host_allowed(std::string_view host_header, std::string_view own_name) {
  if (host_header.empty()) return true;
  const auto host = request_host(host_header);
  if (!host) return false;
  if (host->type == urls::host_type::ipv4 || host->type == urls::host_type::ipv6) return true;
  if (host->type != urls::host_type::name) return false;
  const std::string name = lower_name(host->text);
  if (name == "localhost" || name.ends_with(".localhost")) return true;
  const std::string own = lower_name(own_name);
  if (own.empty()) return false;
  const std::string first_label = own.substr(0, own.find('.'));
  return name == own || name == first_label || name == first_label + ".local";
}

bool origin_allowed(std::optional<std::string_view> origin, std::string_view host,
                    OriginPolicy policy) {
  if (policy == OriginPolicy::any || !origin) return true;
  const auto from = origin_host(*origin);
  if (!from) return false;
  if (is_local(*from)) return true;
  const auto own = request_host(host);
  return own && *own == *from;
}

}  // namespace zovan::net
