#include "calc/calculate.h"

#include "calc/effective_rate.h"
#include "calc/numeric_text.h"

namespace quvenda {

void Calculate(Form& form) {
  // Each field is read once and its text released before the next is read;
  // the result is written only after all three.
  const double a = TextToNumber(form.ReadContent(Control::编辑框1));
  const double b = TextToNumber(form.ReadContent(Control::编辑框2));
  const double c = TextToNumber(form.ReadContent(Control::编辑框3));
  form.WriteContent(Control::编辑框4, NumberToText(EffectiveRate(a, b, c)));
}

}  // namespace quvenda
