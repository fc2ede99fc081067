#include "core/repeat_filter.h"

#include <algorithm>

namespace zovan {

RepeatFilter::RepeatFilter(Clock::duration period, std::size_t burst, std::size_t remembered)
    : period_(period),
      burst_(std::max<std::size_t>(burst, 1)),
      remembered_(std::max<std::size_t>(remembered, 1)) {}

std::string RepeatFilter::note(Entry& entry) {
  std::string text = "left out " + std::to_string(entry.left_out) + " more of: " + entry.line;
  entry.left_out = 0;
  return text;
}

std::vector<std::string> RepeatFilter::pass(std::string_view line, Clock::time_point now) {
  std::vector<std::string> out;
  Entry* same = nullptr;
  for (auto& entry : entries_) {
    if (entry.line == line) {
      same = &entry;
    } else if (entry.left_out > 0 && now - entry.period_start >= period_) {
      out.push_back(note(entry));
    }
  }
  if (same == nullptr) {
    if (entries_.size() == remembered_) {
      const auto oldest = std::min_element(
          entries_.begin(), entries_.end(),
          [](const Entry& a, const Entry& b) { return a.period_start < b.period_start; });
      if (oldest->left_out > 0) out.push_back(note(*oldest));
      entries_.erase(oldest);
    }
    entries_.push_back({std::string(line), now});
  } else if (now - same->period_start >= period_) {
    if (same->left_out > 0) out.push_back(note(*same));
    same->period_start = now;
    same->written = 1;
  } else if (same->written < burst_) {
    ++same->written;
  } else {
    ++same->left_out;
    return out;
  }
  out.emplace_back(line);
  return out;
}

}  // namespace zovan
