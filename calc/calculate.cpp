#include "calc/calculate.h"

#include "calc/effective_rate.h"
#include "calc/numeric_text.h"

namespace quvenda {

void Calculate(Form& form) {
  // Each field is read once and its text released before the next is read;
  // the result is written only after all three.
  const double a = TextToNumber(form.ReadContent(Control::TopUp));
  const double b = TextToNumber(form.ReadContent(Control::Bonus));
  const double c = TextToNumber(form.ReadContent(Control::Rate));
  form.WriteContent(Control::Result, NumberToText(EffectiveRate(a, b, c)));
  form.AnnounceResult(Control::Result);
}

}  // namespace quvenda
