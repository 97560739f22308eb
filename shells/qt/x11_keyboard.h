#pragma once
// Key auto-repeat on an X server.

namespace quvenda {

// An X server repeats a held key as release+press pairs, and Qt has to guess
// from the event queue which releases are real; a wrong guess (the pair's
// press not yet read) lets a held Space click a button. Asks the server to
// repeat a held key with presses only, so that every release is a real one.
// Does nothing off X11, or where the server cannot do it.
void AskForTrueKeyReleases();

}  // namespace quvenda
