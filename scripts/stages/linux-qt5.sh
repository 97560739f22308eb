# The same suites with the program built on Qt 5.15.
preset_stage linux-qt5
