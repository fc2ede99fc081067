#pragma once

#include <string_view>

// The dark appearance with the green accent, as "#rrggbb", shared by both shells so they look
// alike.
namespace zovan::shell::theme {

inline constexpr std::string_view window_background = "#242424";
inline constexpr std::string_view base_background = "#1d1e1e";
inline constexpr std::string_view alternate_background = "#2b2b2b";
inline constexpr std::string_view text = "#dce4ee";
inline constexpr std::string_view disabled_text = "#7a7f85";
inline constexpr std::string_view tooltip_background = "#333333";

inline constexpr std::string_view accent = "#2fa572";
inline constexpr std::string_view accent_hover = "#106a43";
inline constexpr std::string_view accent_text = "#ffffff";

// Corner radius of the accent button, in the toolkit's units.
inline constexpr int button_corner_radius = 6;

}  // namespace zovan::shell::theme
