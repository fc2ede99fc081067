# The Win32 window, usage dialog and tray of zovan_shell, for src/shell/CMakeLists.txt on Windows.
target_sources(zovan_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/desktop_shell_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi_style_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/standard_output_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_icon_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usage_dialog_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zovan_window_win32.cpp)
target_link_libraries(zovan_shell PUBLIC user32 gdi32 shell32)
# The program is a windowed one; standard_output_win32.cpp finds its diagnostic lines a place.
