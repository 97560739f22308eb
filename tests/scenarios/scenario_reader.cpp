// The scenario reader as a WebAssembly module for runners in JavaScript (the
// page's, tests/web/lib/scenario.mjs): the files are read by this very
// reader, and what they hold comes back as JSON (scenario.h: ToJson), so no
// runner has a reader of its own. No loader: the runner instantiates it and
// passes bytes through one input buffer in the module's memory; each answer
// is left in an output buffer.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/scenarios/scenario.h"

#define QUVENDA_EXPORT(name) __attribute__((export_name(#name)))

namespace {

std::vector<unsigned char> input;
std::string output;

int Answer(std::string text) {
  output = std::move(text);
  return static_cast<int>(output.size());
}

}  // namespace

using namespace quvenda::scenario;

extern "C" {

// The input buffer, grown to at least `size` bytes; growing may move it, so
// the caller takes the address afresh each time.
QUVENDA_EXPORT(reader_input) unsigned char* ReaderInput(int size) {
  if (size > 0 && input.size() < static_cast<std::size_t>(size)) {
    input.resize(static_cast<std::size_t>(size));
  }
  return input.data();
}

QUVENDA_EXPORT(reader_output) const char* ReaderOutput() { return output.data(); }

// A file's text (UTF-8) followed by its name in the input buffer: the parsed
// file as JSON. Returns the answer's length.
QUVENDA_EXPORT(reader_parse) int ReaderParse(int text_length, int file_length) {
  const auto* bytes = reinterpret_cast<const char*>(input.data());
  const std::string_view text(bytes, static_cast<std::size_t>(text_length));
  const std::string_view file(bytes + text_length, static_cast<std::size_t>(file_length));
  return Answer(ToJson(Parse(text, file)));
}

// `count` code points (32-bit, little-endian) in the input buffer: the text
// as the format quotes it (Quote), UTF-8.
QUVENDA_EXPORT(reader_quote) int ReaderQuote(int count) {
  std::u32string text(static_cast<std::size_t>(count), U'\0');
  if (!text.empty()) std::memcpy(text.data(), input.data(), text.size() * sizeof(char32_t));
  return Answer(Quote(text));
}

QUVENDA_EXPORT(reader_vocabulary) int ReaderVocabulary() { return Answer(VocabularyJson()); }

}  // extern "C"
