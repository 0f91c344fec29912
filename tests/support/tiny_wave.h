#pragma once
// The smallest complete RIFF WAVE file the players accept, for tests that play cues.

#include <string>

namespace vonkel::testing {

// "RIFF", size, "WAVE", a 16-byte "fmt " chunk (PCM mono 8000 Hz 8-bit) and a "data" chunk of
// two samples, both `sample`: the sample tells one cue from another.
inline std::string TinyWave(char sample) {
  std::string wave(
      "RIFF\x26\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0"
      "data\x02\0\0\0",
      44);
  return wave + sample + sample;
}

}  // namespace vonkel::testing
