# Random sequences on both programs (Qt and Windows under wine), compared step
# by step; no new batch after 120 s, so the stage stays within three minutes.
step "differential: both programs" env \
  QUVENDA_DIFFERENTIAL_SECONDS="${QUVENDA_DIFFERENTIAL_SECONDS:-120}" \
  QUVENDA_DIFFERENTIAL_BATCH="${QUVENDA_DIFFERENTIAL_BATCH:-10}" \
  "$root/scripts/differential" 1000
