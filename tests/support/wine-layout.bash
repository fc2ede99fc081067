# Monitor layouts of the Wine tests, sourced by wine-run and wine-e2e. Wine puts the first
# Xinerama monitor at 0,0 as the primary and the others relative to it, and the X server lists the
# monitor of its output first; so the layout is made on the X side by the order of the monitors.
#
#   wine_layout LAYOUT   arranges the monitors of $DISPLAY (made by virtual-desktop) and exports
#     ZOVAN_EXPECT_MONITORS  "WxH+X+Y;..." as Windows sees them, in Windows' order
#     ZOVAN_MONITOR_AREAS    the same monitors on the X screen, in the same order
#
# Layouts (the primary monitor is always at 0,0 for Windows):
#   single           one 1920x1080 monitor (a 1920x1080 desktop)
#   side-by-side     two 1920x1080 monitors, the second right of the primary (a 3840x1080 desktop)
#   left-of-primary  two 1920x1080 monitors, the second left of the primary, at x = -1920
wine_layout() {
  case "$1" in
    single)
      export ZOVAN_EXPECT_MONITORS="1920x1080+0+0" ZOVAN_MONITOR_AREAS="1920x1080+0+0"
      ;;
    side-by-side)
      export ZOVAN_EXPECT_MONITORS="1920x1080+0+0;1920x1080+1920+0"
      export ZOVAN_MONITOR_AREAS="1920x1080+0+0;1920x1080+1920+0"
      ;;
    left-of-primary)
      # The right one, listed first through the output, becomes the primary.
      xrandr --delmonitor ZOVAN-1 >/dev/null && xrandr --delmonitor ZOVAN-2 >/dev/null
      xrandr --setmonitor ZOVAN-MAIN 1920/508x1080/286+1920+0 screen >/dev/null
      xrandr --setmonitor ZOVAN-LEFT 1920/508x1080/286+0+0 none >/dev/null
      export ZOVAN_EXPECT_MONITORS="1920x1080+0+0;1920x1080-1920+0"
      export ZOVAN_MONITOR_AREAS="1920x1080+1920+0;1920x1080+0+0"
      ;;
    *)
      echo "wine_layout: unknown layout $1" >&2
      return 2
      ;;
  esac
}

# The size of the virtual desktop a layout needs.
wine_layout_size() {
  if [[ "$1" == single ]]; then echo 1920x1080; else echo 3840x1080; fi
}
