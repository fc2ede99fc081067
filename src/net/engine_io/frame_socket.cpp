#include "net/engine_io/frame_socket.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>

namespace zovan::net::engine_io {
namespace asio = boost::asio;
namespace beast = boost::beast;

void FrameSocket::write_text(SharedText text, WriteDone done) {
  const std::uint64_t size = text->size();
  Write write{{}, std::move(text), {}, 0, std::move(done)};
  write.header[0] = 0x81;  // FIN, text; a server's frames are not masked
  // The shortest length form is required: clients refuse a longer one.
  if (size < 126) {
    write.header[1] = static_cast<unsigned char>(size);
    write.header_size = 2;
  } else if (size <= 0xffff) {
    write.header[1] = 126;
    write.header_size = 4;
  } else {
    write.header[1] = 127;
    write.header_size = 10;
  }
  for (std::size_t i = 2; i < write.header_size; ++i) {
    write.header[i] = static_cast<unsigned char>(size >> (8 * (write.header_size - 1 - i)));
  }
  waiting_.push_back(std::move(write));
  write_next();
}

void FrameSocket::write_copy(std::string bytes, WriteDone done) {
  waiting_.push_back({std::move(bytes), nullptr, {}, 0, std::move(done)});
  write_next();
}

void FrameSocket::write_next() {
  if (current_ || waiting_.empty()) return;
  current_.emplace(std::move(waiting_.front()));
  waiting_.pop_front();
  std::array<asio::const_buffer, 2> buffers{asio::buffer(current_->copy), asio::const_buffer()};
  if (current_->message) {
    buffers = {asio::const_buffer(current_->header.data(), current_->header_size),
               asio::buffer(*current_->message)};
  }
  const std::size_t total = asio::buffer_size(buffers);
  last_progress_ = std::chrono::steady_clock::now();
  // Asio's default completion condition offers the kernel at most 64 KB per call. Asked after
  // each partial write, so it also notes that the peer took some bytes.
  const auto until_all_written = [this, total](const beast::error_code& error,
                                               std::size_t written) {
    if (written > 0) last_progress_ = std::chrono::steady_clock::now();
    return error ? std::size_t{0} : total - written;
  };
  // The handler keeps its owner, and so this socket, alive until it has run.
  asio::async_write(socket_, buffers, until_all_written,
                    [this, done = std::move(current_->done)](beast::error_code error,
                                                             std::size_t written) mutable {
                      current_.reset();
                      write_next();
                      std::move(done)(error, written);
                    });
}

void teardown(beast::role_type role, FrameSocket& socket, beast::error_code& error) {
  beast::websocket::teardown(role, socket.next_layer(), error);
}

}  // namespace zovan::net::engine_io
