// Synth: a small chiptune synthesiser (pulse, triangle, noise and sine voices with envelopes and
// pitch slides) and a step sequencer for songs written as text.
//
// Song text, one string per channel: tokens separated by spaces, one token per step; a note
// ("C4", "F#5", "Bb3") starts a note, "-" holds the one before, "." is silence, "|" is ignored
// (bar lines). Drum channels use "k" kick, "s" snare, "h" closed hat, "o" open hat.
// Music renders as an exact loop: whatever rings past the end wraps round to the start, so the
// last sample leads into the first as it does when the track repeats.
#pragma once

#include <string>
#include <vector>

namespace assetgen::audio {

constexpr int kSampleRate = 44100;

enum class Wave { Pulse12, Pulse25, Pulse50, Triangle, Noise, Sine };

struct Envelope {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.05;  // seconds, level 0..1
};

struct Tone {
  Wave wave = Wave::Pulse50;
  double startSeconds = 0, seconds = 0.1;  // start and held length (the release follows)
  double freq = 440, freqEnd = 0;          // freqEnd > 0: exponential slide over the tone
  double volume = 0.5;
  Envelope env;
  double vibratoDepth = 0;  // in semitones, at 6 Hz
};

// Adds tones into a sample buffer of fixed length.
class Mixer {
 public:
  Mixer(double seconds, bool loop);
  void add(const Tone& t);
  long length() const { return long(buf_.size()); }
  // The mix, low-passed (cutoff in Hz), peak-normalised to `peak` and soft-limited.
  std::vector<float> finish(double cutoffHz, double peak) const;

 private:
  std::vector<double> buf_;
  bool loop_;
};

struct Channel {
  Wave wave;
  double volume;
  int stepsPerBeat;
  Envelope env;
  double gate;  // share of a note's steps held before the release
  std::string steps;
  double vibrato = 0;
};

struct Song {
  double bpm;
  int beats;  // loop length in beats
  std::vector<Channel> channels;
  std::string drums;  // sixteenth-note steps
  double drumVolume;
};

// The song rendered as one seamless loop of exactly `beats` beats.
std::vector<float> renderSong(const Song& song);
// Frequency of a note name such as "A4" (440 Hz) or "C#5"; 0 for anything else.
double noteFrequency(const std::string& name);

}  // namespace assetgen::audio
