"""Sets an MSI's summary information that wixl fills in by itself: the
package code, which wixl draws at random, and the creation and last-saved
times, for which it takes the clock. Run with Debian's python3 (its gi
module and msitools' Libmsi typelib):

    /usr/bin/python3 msi-summary.py FILE.msi {PACKAGE-CODE} SOURCE_DATE_EPOCH
"""
import sys

import gi

gi.require_version("Libmsi", "1.0")
from gi.repository import Libmsi  # noqa: E402

# FILETIME: 100-nanosecond steps since 1601-01-01 UTC.
FILETIME_UNIX_EPOCH = 11644473600 * 10_000_000


def main(path: str, package_code: str, epoch: int) -> None:
    database = Libmsi.Database.new(path, Libmsi.DbFlags.TRANSACT, None)
    info = Libmsi.SummaryInfo.new(database, 20)
    info.set_string(Libmsi.Property.UUID, package_code)
    filetime = FILETIME_UNIX_EPOCH + epoch * 10_000_000
    info.set_filetime(Libmsi.Property.CREATED_TM, filetime)
    info.set_filetime(Libmsi.Property.LASTSAVED_TM, filetime)
    info.persist()
    database.commit()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
