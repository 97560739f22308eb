#pragma once
#include "app/form.h"

namespace quvenda {

// The Calculate action: reads 编辑框1, 编辑框2 and 编辑框3 in that order, each
// converted with TextToNumber, computes EffectiveRate and writes its
// NumberToText into 编辑框4, and asks the Form to announce it. Nothing is
// written before all three are read; the focus never moves. Never fails.
void Calculate(Form& form);

}  // namespace quvenda
