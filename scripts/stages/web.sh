# The core as WebAssembly (Debian's emscripten): the calc and entry suites,
# exact sweeps included, under node; then the page's site.
# em++ runs on node and needs Debian's node modules (acorn).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs}
step "web: build" configure_build web &&
  step "web: calc and entry tests under node" ctest --preset web -j "$jobs" &&
  step "web: site" "$root/scripts/build-web"
