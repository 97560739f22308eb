#pragma once
// Resources of quvenda.exe. The icon group is named, not numbered: the window
// loads it as "DEFAULT_ICON".

#define QUVENDA_VERSION_BINARY 1, 0, 0, 0
#define QUVENDA_VERSION_TEXT "1.0.0.0"
#define QUVENDA_PRODUCT_NAME "Quvenda"
