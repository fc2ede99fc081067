#include "net/engine_io/outbox.h"

#include <algorithm>

namespace zovan::net::engine_io {

bool Outbox::push(SharedText text) {
  if (in_order_count_ + 1 > limits_.max_packets ||
      in_order_bytes_ + text->size() > limits_.max_bytes) {
    return false;
  }
  ++in_order_count_;
  in_order_bytes_ += text->size();
  entries_.push_back({std::move(text), {}});
  return true;
}

void Outbox::replace(std::string_view slot, SharedText text) {
  // The newer packet goes to the back so it keeps its place among in-order packets emitted
  // before it.
  auto same_slot = [slot](const Entry& entry) { return entry.slot == slot; };
  if (auto found = std::find_if(entries_.begin(), entries_.end(), same_slot);
      found != entries_.end()) {
    entries_.erase(found);
  }
  entries_.push_back({std::move(text), std::string(slot)});
}

std::vector<SharedText> Outbox::take_all() {
  std::vector<SharedText> texts;
  texts.reserve(entries_.size());
  for (auto& entry : entries_) texts.push_back(std::move(entry.text));
  entries_.clear();
  in_order_count_ = 0;
  in_order_bytes_ = 0;
  return texts;
}

}  // namespace zovan::net::engine_io
