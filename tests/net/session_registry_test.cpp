#include "net/engine_io/session_registry.h"

#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include "net/engine_io/session.h"

namespace zovan::net::engine_io {
namespace {

using boost::asio::ip::make_address;

class SessionRegistryTest : public ::testing::Test {
 protected:
  std::shared_ptr<Session> session() {
    return std::make_shared<Session>(boost::asio::make_strand(context_),
                                     "sid" + std::to_string(next_++),
                                     SessionSettings{{}, {}, {1, 1}}, registry_, nullptr);
  }
  Admission add(std::shared_ptr<Session> each, const char* peer) {
    return registry_->add(std::move(each), make_address(peer)).admission;
  }

  boost::asio::io_context context_;
  // 3 sessions per address, 2 of them waiting to join; 4 waiting in all.
  std::shared_ptr<SessionRegistry> registry_ =
      std::make_shared<SessionRegistry>(SessionLimits{3, 2, 4, false});
  int next_ = 0;
};

TEST_F(SessionRegistryTest, BoundsEachAddress) {
  const char* phone = "192.168.1.7";
  auto a = session();
  auto b = session();
  EXPECT_EQ(add(a, phone), Admission::admitted);
  // The same address in its IPv6 form: two waiting to join fill its share.
  EXPECT_EQ(add(b, "::ffff:192.168.1.7"), Admission::admitted);
  EXPECT_EQ(registry_->check(make_address(phone)), Admission::peer_full);
  registry_->joined(a->sid());
  registry_->joined(a->sid());  // twice counts once
  EXPECT_EQ(add(session(), phone), Admission::admitted);
  // Three sessions in all fill it, joined or not; another address is not affected.
  EXPECT_EQ(add(session(), phone), Admission::peer_full);
  EXPECT_EQ(add(session(), "192.168.1.8"), Admission::admitted);
  registry_->remove(a->sid());
  EXPECT_EQ(registry_->check(make_address(phone)), Admission::peer_full)
      << "still two waiting to join";
  registry_->joined(b->sid());
  EXPECT_EQ(registry_->check(make_address(phone)), Admission::admitted);
}

TEST_F(SessionRegistryTest, AFloodOfOneAddressGivesWayToAnother) {
  // Loopback peers are bounded only by the total, so one of them can fill it.
  std::shared_ptr<Session> oldest;
  for (int i = 0; i < 4; ++i) {
    auto each = session();
    if (i == 0) oldest = each;
    EXPECT_EQ(add(each, "127.0.0.2"), Admission::admitted);
  }
  EXPECT_EQ(add(session(), "127.0.0.2"), Admission::all_full) << "the flood's own next one";
  // Another address gets in, in place of the flood's oldest session.
  auto phone = session();
  const auto added = registry_->add(phone, make_address("192.168.1.7"));
  EXPECT_EQ(added.admission, Admission::admitted);
  EXPECT_EQ(added.evicted, oldest);
  EXPECT_EQ(registry_->find(oldest->sid()), nullptr);
  EXPECT_EQ(add(session(), "192.168.1.8"), Admission::admitted);
  EXPECT_EQ(add(session(), "192.168.1.9"), Admission::admitted);
  // Once every address holds one, nobody is pushed out.
  EXPECT_EQ(add(session(), "192.168.1.10"), Admission::all_full);
  // Joining frees places.
  registry_->joined(phone->sid());
  EXPECT_EQ(add(session(), "192.168.1.10"), Admission::admitted);
}

}  // namespace
}  // namespace zovan::net::engine_io
