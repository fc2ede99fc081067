#include "shell/shell_lifecycle.h"

#include <gtest/gtest.h>

namespace zovan::shell {
namespace {

struct Step {
  ShellEvent event;
  TrayHost tray;
  ShellAction action;
  ShellState next;
};

struct Journey {
  const char* name;
  std::vector<Step> steps;
};

constexpr auto tray = TrayHost::available;
constexpr auto no_tray = TrayHost::missing;
using A = ShellAction;
using E = ShellEvent;
using S = ShellState;

TEST(ShellLifecycle, FollowsShownHiddenEnded) {
  const std::vector<Journey> journeys = {
      {"close, restore, close, quit",
       {{E::close_requested, tray, A::hide_to_tray, S::hidden},
        {E::restore_chosen, tray, A::restore_from_tray, S::shown},
        {E::close_requested, tray, A::hide_to_tray, S::hidden},
        {E::quit_chosen, tray, A::quit, S::ended}}},
      // The tray menu does not exist while the window is shown: stale clicks change nothing.
      {"menu items while shown",
       {{E::restore_chosen, tray, A::none, S::shown}, {E::quit_chosen, tray, A::none, S::shown}}},
      {"second close while hidden",
       {{E::close_requested, tray, A::hide_to_tray, S::hidden},
        {E::close_requested, tray, A::none, S::hidden}}},
      {"without a tray the window stays reachable",
       {{E::close_requested, no_tray, A::minimise_to_taskbar, S::shown},
        {E::close_requested, no_tray, A::minimise_to_taskbar, S::shown},
        {E::close_requested, tray, A::hide_to_tray, S::hidden}}},
      // Another start of the program shows this one's window, from wherever it is.
      {"a second start while shown, minimised or hidden",
       {{E::show_requested, tray, A::bring_to_front, S::shown},
        {E::close_requested, no_tray, A::minimise_to_taskbar, S::shown},
        {E::show_requested, no_tray, A::bring_to_front, S::shown},
        {E::close_requested, tray, A::hide_to_tray, S::hidden},
        {E::show_requested, tray, A::restore_from_tray, S::shown},
        {E::close_requested, tray, A::hide_to_tray, S::hidden},
        {E::quit_chosen, tray, A::quit, S::ended},
        {E::show_requested, tray, A::none, S::ended}}},
      {"ended is final",
       {{E::close_requested, tray, A::hide_to_tray, S::hidden},
        {E::quit_chosen, tray, A::quit, S::ended},
        {E::quit_chosen, tray, A::none, S::ended},
        {E::restore_chosen, tray, A::none, S::ended},
        {E::close_requested, tray, A::none, S::ended}}},
  };
  for (const auto& journey : journeys) {
    ShellLifecycle lifecycle;
    EXPECT_EQ(lifecycle.state(), S::shown);
    for (std::size_t i = 0; i < journey.steps.size(); ++i) {
      const Step& step = journey.steps[i];
      EXPECT_EQ(lifecycle.handle(step.event, step.tray), step.action)
          << journey.name << ", step " << i;
      EXPECT_EQ(lifecycle.state(), step.next) << journey.name << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace zovan::shell
