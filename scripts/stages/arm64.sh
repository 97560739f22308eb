# The arm64 package the release stage cross-built (made here when that stage
# did not run), its suites under qemu-user.
arm64_dist=$root/build/dist
if [ ! -f "$arm64_dist/SHA256SUMS" ] || ! ls "$arm64_dist"/quvenda_*_arm64.deb >/dev/null 2>&1; then
  arm64_dist=$root/build/dist-debs
  step "arm64: packages" env QUVENDA_DIST="$arm64_dist" QUVENDA_ARTEFACTS=deb \
    "$root/scripts/release"
fi &&
  step "arm64: suites under qemu-user, package" "$root/tests/release/arm64.sh" "$arm64_dist"
