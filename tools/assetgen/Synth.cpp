/*
 * Renders tones and whole songs to samples by summing enveloped waves into a fixed-length buffer.
 * A song's text is split into steps, note names become frequencies, and each note or drum hit
 * becomes one or two tones in a looping mixer. Adding only accumulates, so tones may overlap and
 * come in any order. Filtering and level scaling happen at the end on a copy, leaving the buffer
 * unchanged.
 */
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace assetgen::audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

double waveSample(Wave w, double phase, unsigned& lfsr) {
  switch (w) {
    case Wave::Pulse12: return phase < 0.125 ? 1.0 : -1.0;
    case Wave::Pulse25: return phase < 0.25 ? 1.0 : -1.0;
    case Wave::Pulse50: return phase < 0.5 ? 1.0 : -1.0;
    case Wave::Triangle: return 4.0 * std::fabs(phase - 0.5) - 1.0;
    case Wave::Sine: return std::sin(2.0 * kPi * phase);
    case Wave::Noise: return (lfsr & 1) ? 1.0 : -1.0;
  }
  return 0;
}

std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string t; in >> t;)
    if (t != "|") out.push_back(t);
  return out;
}

}  // namespace

double noteFrequency(const std::string& name) {
  static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
  int semitone = semis[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') ++semitone, ++i;
  else if (name[i] == 'b') --semitone, ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0;
  // A4 is (4 + 1) * 12 + 9 = 69, the 440 Hz reference. An accidental may cross the octave, so
  // "Cb4" gives 59, the same as "B3".
  int midi = (name[i] - '0' + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Mixer::Mixer(double seconds, bool loop) : buf_(size_t(std::lround(seconds * kSampleRate)), 0.0), loop_(loop) {}

void Mixer::add(const Tone& t) {
  const long n = long(buf_.size());
  if (n == 0) return;
  const long start = std::lround(t.startSeconds * kSampleRate);
  const long held = std::max(1L, std::lround(t.seconds * kSampleRate));
  const long release = std::max(1L, std::lround(t.env.release * kSampleRate));
  const double attack = std::max(1.0, t.env.attack * kSampleRate);
  const double decay = std::max(1.0, t.env.decay * kSampleRate);
  double phase = 0, levelAtRelease = 0;
  // The register must not start at 0, since it would then feed itself zeros for good. Starting
  // each tone at 1 also repeats the same noise sequence every time.
  unsigned lfsr = 1;
  for (long i = 0; i < held + release; ++i) {
    double level;
    if (i < held) {
      level = i < attack ? i / attack
                         : t.env.sustain + (1.0 - t.env.sustain) * std::max(0.0, 1.0 - (i - attack) / decay);
      // Kept so the release falls from the level really reached, even when the note ends during
      // its attack.
      levelAtRelease = level;
    } else {
      level = levelAtRelease * (1.0 - double(i - held) / release);
    }
    double f = t.freq;
    // Sliding from 150 to 42, the frequency is about 79 halfway, and it stays at 42 during the
    // release.
    if (t.freqEnd > 0) f *= std::pow(t.freqEnd / t.freq, std::min(1.0, double(i) / held));
    if (t.vibratoDepth > 0)
      f *= std::pow(2.0, t.vibratoDepth / 12.0 * std::sin(2.0 * kPi * 6.0 * i / kSampleRate));
    double s = waveSample(t.wave, phase, lfsr) * level * t.volume;
    phase += f / kSampleRate;
    // The register steps only when the phase wraps, so a noise tone's frequency sets how often its
    // value may change: at 7000, about every 6.3 samples.
    if (phase >= 1.0) {
      phase -= std::floor(phase);
      unsigned bit = (lfsr ^ (lfsr >> 1)) & 1;  // 15-bit noise register, as on old consoles
      lfsr = (lfsr >> 1) | (bit << 14);
    }
    long at = start + i;
    if (loop_) at %= n;
    else if (at >= n) break;
    buf_[size_t(at)] += s;
  }
}

std::vector<float> Mixer::finish(double cutoffHz, double peak) const {
  const size_t n = buf_.size();
  std::vector<double> y(n);
  // One-pole low-pass and a DC blocker. A loop is filtered twice round, keeping the state from
  // the first pass, so the filtered signal is periodic too.
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kSampleRate);
  double lp = 0, prevIn = 0, hp = 0;
  for (int pass = loop_ ? 0 : 1; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      lp += a * (buf_[i] - lp);
      hp = lp - prevIn + 0.9995 * hp;
      prevIn = lp;
      y[i] = hp;
    }
  // The tiny floor avoids dividing by zero for a silent mix.
  double top = 1e-9;
  for (double v : y) top = std::max(top, std::fabs(v));
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = float(y[i] * peak / top);
  if (!loop_) {  // a one-shot ends on silence, whatever the filters left ringing
    // Covers the last 220 samples, about 5 ms, or the whole buffer if that is shorter; the final
    // sample is multiplied by 0.
    const size_t fade = std::min<size_t>(n, kSampleRate / 200);
    for (size_t i = 0; i < fade; ++i) out[n - 1 - i] *= float(i) / float(fade);
  }
  return out;
}

std::vector<float> renderSong(const Song& song) {
  const double beat = 60.0 / song.bpm;
  Mixer mix(song.beats * beat, true);
  for (const Channel& ch : song.channels) {
    const double step = beat / ch.stepsPerBeat;
    std::vector<std::string> t = tokens(ch.steps);
    for (size_t i = 0; i < t.size(); ++i) {
      double f = noteFrequency(t[i]);
      // Holds and rests give 0 and add no tone, yet still use up their step. In "C4 - - ." the
      // note is 3 steps long; a "-" after a rest stays silent.
      if (f <= 0) continue;
      size_t len = 1;
      while (i + len < t.size() && t[i + len] == "-") ++len;
      Tone tone;
      tone.wave = ch.wave;
      tone.startSeconds = i * step;
      tone.seconds = len * step * ch.gate;
      tone.freq = f;
      tone.volume = ch.volume;
      tone.env = ch.env;
      tone.vibratoDepth = len >= 4 ? ch.vibrato : 0;
      mix.add(tone);
    }
  }
  const double step = beat / 4;
  std::vector<std::string> d = tokens(song.drums);
  for (size_t i = 0; i < d.size(); ++i) {
    double at = i * step, v = song.drumVolume;
    const std::string& hit = d[i];
    if (hit == "k") {
      // Fields in order: wave, start, length, frequency, end frequency, volume, envelope. The kick
      // is a falling sine with a short noise click on top.
      mix.add({Wave::Sine, at, 0.11, 150, 42, 1.0 * v, {0.001, 0.09, 0.0, 0.03}});
      mix.add({Wave::Noise, at, 0.006, 4000, 0, 0.25 * v, {0.0005, 0.005, 0.0, 0.004}});
    } else if (hit == "s") {
      mix.add({Wave::Noise, at, 0.12, 7000, 0, 0.45 * v, {0.001, 0.1, 0.0, 0.04}});
      mix.add({Wave::Triangle, at, 0.05, 190, 120, 0.5 * v, {0.001, 0.04, 0.0, 0.02}});
    } else if (hit == "h") {
      mix.add({Wave::Noise, at, 0.025, 18000, 0, 0.16 * v, {0.0005, 0.02, 0.0, 0.01}});
    } else if (hit == "o") {
      mix.add({Wave::Noise, at, 0.12, 16000, 0, 0.14 * v, {0.001, 0.1, 0.2, 0.05}});
    }
  }
  return mix.finish(9000, 0.85);
}

}  // namespace assetgen::audio
