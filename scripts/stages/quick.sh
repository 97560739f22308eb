# For the edit loop: the core's suites and the Qt shell's in-process tests,
# from the linux preset's tree (built incrementally). Not part of the full
# run, whose linux stage runs the same tests and the rest.
step "quick: build" configure_build linux &&
  step "quick: core and Qt unit tests" ctest --preset linux -j "$jobs" \
    -R '^(calc_|entry_|app_|layers$|scenario_test$|qt_shell_test)'
