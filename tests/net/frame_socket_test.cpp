#include "net/engine_io/frame_socket.h"

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <gtest/gtest.h>

namespace zovan::net::engine_io {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::string pattern(std::size_t size, std::size_t seed) {
  std::string text(size, 'a');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
  return text;
}

// A server's WebSocket stream over FrameSocket, run on an I/O thread of its own, and a Beast
// client on the test thread: a client strict about server frames (masking, length forms).
class FrameSocketTest : public ::testing::Test {
 protected:
  // Small socket buffers make a long message wait for the client mid-write.
  void connect(int buffer_bytes = 0) {
    tcp::acceptor acceptor(io_, {asio::ip::make_address("127.0.0.1"), 0});
    auto& client_socket = beast::get_lowest_layer(client_);
    client_socket.open(tcp::v4());
    if (buffer_bytes)
      client_socket.set_option(asio::socket_base::receive_buffer_size(buffer_bytes));
    client_socket.connect(acceptor.local_endpoint());
    tcp::socket accepted = acceptor.accept(asio::make_strand(io_));
    if (buffer_bytes) accepted.set_option(asio::socket_base::send_buffer_size(buffer_bytes));
    server_ = std::make_unique<websocket::stream<FrameSocket>>(std::move(accepted));
    server_->read_message_max(1000);
    io_thread_ = std::thread([this] { io_.run(); });
    std::promise<beast::error_code> accepted_promise;
    on_server([&] {
      server_->async_accept([&](beast::error_code error) { accepted_promise.set_value(error); });
    });
    client_.handshake("127.0.0.1", "/");
    ASSERT_FALSE(accepted_promise.get_future().get());
  }

  void TearDown() override {
    if (server_) {
      on_server([this] {
        beast::error_code ignored;
        beast::get_lowest_layer(*server_).close(ignored);
      });
    }
    work_.reset();
    if (io_thread_.joinable()) io_thread_.join();
  }

  template <class Function>
  void on_server(Function function) {
    asio::post(server_ ? server_->get_executor() : io_.get_executor(), std::move(function));
  }

  void write_on_server(std::vector<std::string> texts) {
    on_server([this, texts = std::move(texts)] {
      for (const auto& text : texts) {
        server_->next_layer().write_text(std::make_shared<const std::string>(text),
                                         [this](beast::error_code error, std::size_t) {
                                           if (error) ++write_errors_;
                                         });
      }
    });
  }

  // Reads on the server until it fails, as a transport does; the stream answers pings and
  // closes meanwhile. Resolves with the error that ended it.
  std::future<beast::error_code> read_on_server() {
    auto done = std::make_shared<std::promise<beast::error_code>>();
    auto result = done->get_future();
    on_server([this, done] { read_next(done); });
    return result;
  }

  void read_next(std::shared_ptr<std::promise<beast::error_code>> done) {
    server_->async_read(server_buffer_, [this, done](beast::error_code error, std::size_t) {
      if (error) return done->set_value(error);
      server_buffer_.consume(server_buffer_.size());
      read_next(done);
    });
  }

  std::string read_on_client() {
    beast::flat_buffer buffer;
    client_.read(buffer);
    EXPECT_TRUE(client_.got_text());
    return beast::buffers_to_string(buffer.data());
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  asio::io_context client_io_;
  websocket::stream<tcp::socket> client_{client_io_};
  std::unique_ptr<websocket::stream<FrameSocket>> server_;
  beast::flat_buffer server_buffer_;
  std::thread io_thread_;
  std::atomic<int> write_errors_ = 0;
};

TEST_F(FrameSocketTest, MessagesOfEveryLengthFormArriveWhole) {
  connect();
  // Each side of the 7-bit, 16-bit and 64-bit length forms, and a screen frame's size.
  const std::vector<std::size_t> sizes = {0, 1, 125, 126, 65535, 65536, 66'040, 300'000};
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < sizes.size(); ++i) texts.push_back(pattern(sizes[i], i));
  write_on_server(texts);
  for (const auto& text : texts) {
    const std::string received = read_on_client();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text) << "message of " << text.size() << " bytes";
  }
  EXPECT_EQ(write_errors_, 0);
}

TEST_F(FrameSocketTest, PongsAndACloseWaitForTheMessageBeingWritten) {
  connect(4096);
  std::atomic<int> pongs = 0;
  client_.control_callback([&](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::pong) ++pongs;
  });
  auto server_read = read_on_server();
  // 4 MB against a few KB of socket buffers: the server is mid-message for all that follows.
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 20; ++i) texts.push_back(pattern(200'000, i));
  write_on_server(texts);
  for (int i = 0; i < 3; ++i) client_.ping({});
  // Over the server's read limit: it fails the read and sends close 1009.
  client_.write(asio::buffer(pattern(2000, 0)));
  for (const auto& text : texts) ASSERT_TRUE(read_on_client() == text);
  beast::flat_buffer rest;
  beast::error_code error;
  client_.read(rest, error);
  // The close frame came last and whole (the server drops the connection straight after it, so
  // the client's own close may meet a reset socket).
  EXPECT_TRUE(error);
  EXPECT_EQ(client_.reason().code, websocket::close_code::too_big);
  EXPECT_EQ(pongs, 3);
  EXPECT_EQ(server_read.get(), websocket::error::message_too_big);
  EXPECT_EQ(write_errors_, 0);
}

}  // namespace
}  // namespace zovan::net::engine_io
