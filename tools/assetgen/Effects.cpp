// The six sound effects (seven files: two hit variants), each a short one-shot.
#include "tools/assetgen/Audio.h"

namespace assetgen::audio {
namespace {

const Envelope kSnap{0.0005, 0.02, 0.0, 0.01};

// The menu tick; the door scene plays it sixty times a second, so it is very short.
std::vector<float> click() {
  Mixer m(0.04, false);
  m.add({Wave::Pulse50, 0.0, 0.012, 2400, 1600, 0.6, kSnap});
  m.add({Wave::Noise, 0.0, 0.004, 12000, 0, 0.3, {0.0002, 0.004, 0.0, 0.003}});
  return m.finish(12000, 0.7);
}

// A punch landing: a thump falling in pitch under a burst of noise.
std::vector<float> hit(double thump, double crack) {
  Mixer m(0.28, false);
  m.add({Wave::Sine, 0.0, 0.14, thump, thump * 0.3, 1.0, {0.0005, 0.12, 0.0, 0.05}});
  m.add({Wave::Noise, 0.0, 0.09, crack, 0, 0.7, {0.0005, 0.08, 0.0, 0.04}});
  m.add({Wave::Pulse25, 0.0, 0.03, thump * 2.5, thump, 0.35, {0.0005, 0.03, 0.0, 0.01}});
  return m.finish(10000, 0.9);
}

// The fighter falls: a wobbling tone stepping down an octave and a half.
std::vector<float> die() {
  Mixer m(0.85, false);
  const double notes[] = {880, 740, 587, 494, 392, 294};
  for (int i = 0; i < 6; ++i)
    m.add({Wave::Pulse50, i * 0.11, 0.1, notes[i], notes[i] * 0.94, 0.45 - i * 0.04, {0.002, 0.05, 0.7, 0.02}, 0.4});
  m.add({Wave::Triangle, 0.0, 0.7, 220, 55, 0.35, {0.01, 0.6, 0.3, 0.1}});
  return m.finish(8000, 0.85);
}

// Rage: a fast rising arpeggio over an upward sweep.
std::vector<float> rage() {
  Mixer m(0.8, false);
  const double notes[] = {523.25, 659.25, 783.99, 1046.5, 1318.5, 1568.0, 2093.0};
  for (int i = 0; i < 7; ++i) m.add({Wave::Pulse25, i * 0.055, 0.05, notes[i], 0, 0.35, {0.001, 0.03, 0.6, 0.02}});
  m.add({Wave::Pulse12, 0.0, 0.5, 200, 1600, 0.25, {0.01, 0.3, 0.8, 0.2}});
  m.add({Wave::Noise, 0.3, 0.3, 9000, 0, 0.12, {0.05, 0.2, 0.5, 0.1}});
  return m.finish(11000, 0.85);
}

// A fist on a heavy wooden door: low thud, a knock of wood, a short rattle.
std::vector<float> doorHit() {
  Mixer m(0.4, false);
  m.add({Wave::Sine, 0.0, 0.16, 110, 60, 1.0, {0.0005, 0.15, 0.0, 0.06}});
  m.add({Wave::Triangle, 0.0, 0.05, 330, 260, 0.45, {0.0005, 0.05, 0.0, 0.03}});
  m.add({Wave::Noise, 0.0, 0.03, 3000, 0, 0.45, {0.0005, 0.03, 0.0, 0.02}});
  m.add({Wave::Noise, 0.06, 0.08, 1500, 0, 0.12, {0.002, 0.08, 0.0, 0.04}});
  return m.finish(6000, 0.9);
}

// The door bursts: a crack, a long noisy blast with splinters and a low rumble.
std::vector<float> doorBreak() {
  Mixer m(1.3, false);
  m.add({Wave::Noise, 0.0, 0.02, 14000, 0, 0.8, kSnap});
  m.add({Wave::Noise, 0.0, 0.7, 2500, 0, 0.75, {0.002, 0.6, 0.1, 0.4}});
  m.add({Wave::Sine, 0.0, 0.6, 90, 35, 1.0, {0.002, 0.5, 0.2, 0.3}});
  const double splinters[] = {0.08, 0.15, 0.21, 0.3, 0.38, 0.47, 0.6};
  for (int i = 0; i < 7; ++i)
    m.add({Wave::Noise, splinters[i], 0.02, 6000 + 1500.0 * (i % 3), 0, 0.4 - i * 0.04, kSnap});
  return m.finish(9000, 0.95);
}

}  // namespace

std::vector<float> effectSound(Effect which) {
  switch (which) {
    case Effect::Click: return click();
    case Effect::Hit2: return hit(180, 4500);
    case Effect::Hit3: return hit(130, 7500);
    case Effect::Die: return die();
    case Effect::Rage: return rage();
    case Effect::DoorHit: return doorHit();
    case Effect::DoorBreak: return doorBreak();
  }
  return {};
}

}  // namespace assetgen::audio
