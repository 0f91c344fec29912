// Compares two renderings of the same music (16-bit stereo raw files at 44100 Hz): how alike
// their spectra are, window by window, and how loud each is. Both are aligned on their first
// sound and cut to the shorter one.
//
// Usage: compare_sound BEFORE.raw AFTER.raw
// Prints: spectral similarity (mean cosine of the magnitude spectra of 4096-sample windows,
// 1 = the same), waveform correlation, and the loudness (RMS) of each.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr std::size_t kWindow = 4096;

// A file that can't be opened gives no bytes and so an empty result, which main reports as zeros.
// Up to three bytes left over after the last whole stereo frame are dropped.
std::vector<double> ReadMono(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<double> mono;
  for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) {
    // The low byte comes first. Going through uint8_t keeps a negative char from spreading its
    // sign over the high byte: bytes 0x00 0xFF make 0xFF00, which is -256.
    const auto left = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                static_cast<std::uint8_t>(raw[i + 1]) << 8);
    const auto right = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i + 2]) |
                                                 static_cast<std::uint8_t>(raw[i + 3]) << 8);
    mono.push_back((left + right) / 2.0);
  }
  // When no sample exceeds 64 in size, find_if returns the end and the erase empties the whole
  // vector.
  const auto first =
      std::find_if(mono.begin(), mono.end(), [](double v) { return std::abs(v) > 64; });
  mono.erase(mono.begin(), first);
  return mono;
}

// Transforms in place by repeated halving, so the length must be a power of two, as kWindow is.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Here j runs through i with its bits reversed, and i < j swaps each pair just once. With n = 8,
  // i = 1 meets j = 4 and swaps; i = 4 meets j = 1 and leaves them alone.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(length));
    for (std::size_t i = 0; i < n; i += length) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
        const auto u = a[i + k];
        const auto v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
      }
    }
  }
}

// The caller must make sure that from + kWindow stays within the samples. Only half the bins are
// returned, since real input mirrors them in the other half.
std::vector<double> Spectrum(const std::vector<double>& samples, std::size_t from) {
  std::vector<std::complex<double>> window(kWindow);
  for (std::size_t i = 0; i < kWindow; ++i) {
    // Fading both ends towards zero keeps the cut edges of the window from smearing energy across
    // the spectrum.
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / kWindow);
    window[i] = samples[from + i] * hann;
  }
  Fft(window);
  std::vector<double> magnitude(kWindow / 2);
  for (std::size_t i = 0; i < kWindow / 2; ++i) magnitude[i] = std::abs(window[i]);
  return magnitude;
}

double Rms(const std::vector<double>& samples, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += samples[i] * samples[i];
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BEFORE.raw AFTER.raw\n", argv[0]);
    return 2;
  }
  const std::vector<double> before = ReadMono(argv[1]);
  const std::vector<double> after = ReadMono(argv[2]);
  const std::size_t count = std::min(before.size(), after.size());
  double similarity = 0;
  int windows = 0;
  // Windows don't overlap, and a shorter rest is left out: a count of 10000 gives windows at 0 and
  // 4096 only.
  for (std::size_t from = 0; from + kWindow <= count; from += kWindow) {
    const auto a = Spectrum(before, from);
    const auto b = Spectrum(after, from);
    double dot = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      dot += a[i] * b[i];
      aa += a[i] * a[i];
      bb += b[i] * b[i];
    }
    if (aa < 1e6 || bb < 1e6) continue;  // silence on either side says nothing
    // Dividing by both vector lengths cancels loudness, so a window at half the volume still
    // scores 1.
    similarity += dot / std::sqrt(aa * bb);
    ++windows;
  }
  // Unlike the spectra, this compares sample by sample, so a shift in time or phase lowers it, and
  // an inverted copy gives -1.
  double dot = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < count; ++i) {
    dot += before[i] * after[i];
    aa += before[i] * before[i];
    bb += after[i] * after[i];
  }
  std::printf(
      "spectral similarity %.3f over %d windows, waveform correlation %.3f, RMS %.0f -> %.0f\n",
      windows > 0 ? similarity / windows : 0.0, windows,
      aa > 0 && bb > 0 ? dot / std::sqrt(aa * bb) : 0.0, Rms(before, count), Rms(after, count));
  return 0;
}
