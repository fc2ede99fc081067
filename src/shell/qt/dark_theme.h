#pragma once

class QApplication;

namespace zovan::shell {

// Makes every window of the application dark with the green accent: Fusion style, a dark
// palette and an accent-coloured push button. Call before the first window is created.
void apply_dark_green_theme(QApplication& app);

}  // namespace zovan::shell
