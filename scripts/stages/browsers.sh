# The page in Debian's chromium and firefox-esr (puppeteer-core; it never
# downloads a browser): the scenario files, offline use and a phone's screen,
# keys typed while the page starts, axe and lighthouse, the page against the
# control table, and the system's colours under forced colours and more
# contrast.

# The npm packages are installed from the lock file, again only when the lock
# file changed.
web_packages() {
  local dir=$root/tests/web
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "browsers: node and npm are needed (Node 20 or later)" >&2
    return 1
  fi
  if cmp -s "$dir/package-lock.json" "$dir/node_modules/.quvenda-lock" 2>/dev/null; then
    return 0
  fi
  (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefer-offline --no-audit --no-fund --loglevel=error) &&
    cp "$dir/package-lock.json" "$dir/node_modules/.quvenda-lock"
}

browsers_stage() {
  local start=$SECONDS site=$root/build/web/site scenarios=("$root"/tests/scenarios/*.scn)
  if step "browsers: site" "$root/scripts/build-web" "$site" &&
      step "browsers: npm packages" web_packages; then
    step "browsers: scenario format" node --test "$root/tests/web/scenario.test.mjs"
    step "browsers: scenarios in chromium" \
      node "$root/tests/web/scenarios.mjs" --browser chromium --site "$site" "${scenarios[@]}"
    step "browsers: scenarios in firefox-esr" \
      node "$root/tests/web/scenarios.mjs" --browser firefox --site "$site" "${scenarios[@]}"
    step "browsers: offline and phone" node "$root/tests/web/offline_phone.mjs" --site "$site"
    step "browsers: keys typed while the page starts" node "$root/tests/web/typeahead.mjs" --site "$site"
    step "browsers: the result, as a screen reader hears it" node "$root/tests/web/announce.mjs" --site "$site"
    step "browsers: axe and lighthouse" node "$root/tests/web/audit.mjs" --site "$site"
    step "browsers: the page as the control table says" node "$root/tests/web/table.mjs" --site "$site"
    step "browsers: forced colours and more contrast" node "$root/tests/web/contrast.mjs" --site "$site"
  fi
  echo "browsers: $((SECONDS - start)) s"
}

browsers_stage
