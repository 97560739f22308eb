# The Linux program on Qt 6: the core's suites, the Qt shell in-process
# (offscreen), and the real program on X11 and Wayland, read through AT-SPI
# and by Orca.
preset_stage linux
