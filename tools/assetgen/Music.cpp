// The four background tracks, each an 8-bar loop: a lead, an arpeggio or counter line, a bass
// and drums.
#include "tools/assetgen/Audio.h"

namespace assetgen::audio {
namespace {

// The four songs share these: leads use kLeadEnv, arpeggios and counter lines kPluckEnv, basses
// kBassEnv. A change to one is heard in every track.
const Envelope kLeadEnv{0.004, 0.12, 0.65, 0.05};
const Envelope kPluckEnv{0.002, 0.08, 0.25, 0.03};
const Envelope kBassEnv{0.003, 0.1, 0.8, 0.03};

// Title, "Tavomi Theme": bright and bouncy, C major, C Am F G.
Song titleTheme() {
  // The 32 is eight bars of four beats, and each part must fill it at its own rate, the number
  // before its envelope. At 2 a bar holds 8 entries and the part 64; at 4 it is 16 and 128. A part
  // with an entry too many or too few drifts out of line with the others.
  Song s{128, 32, {}, "", 0.8};
  // The two literals join with no space between them, so the bar line closing the first is all
  // that parts its D5 from the E5 that follows. The longer strings below are split the same way.
  s.channels.push_back({Wave::Pulse25, 0.21, 2, kLeadEnv, 0.9,
                        "E5 . G5 . C6 - B5 A5 | G5 - E5 . C5 D5 E5 . | F5 . A5 . C6 - A5 F5 | G5 - - - D5 E5 F5 D5 |"
                        "E5 . G5 . C6 - D6 E6 | D6 - C6 . A5 B5 C6 . | A5 - F5 A5 B5 - G5 B5 | C6 - - - G5 - E5 -",
                        0.15});
  // Twice the lead's rate. Bar 7 gives 8 entries to F and 8 to G, where the other bars hold one
  // chord, so that bar 8 can come home to C. Lead and bass make the same split, so the three must
  // be edited together.
  s.channels.push_back({Wave::Pulse12, 0.07, 4, kPluckEnv, 0.7,
                        "C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 | A3 C4 E4 C4 A3 C4 E4 C4 A3 C4 E4 C4 A3 C4 E4 C4 |"
                        "F3 A3 C4 A3 F3 A3 C4 A3 F3 A3 C4 A3 F3 A3 C4 A3 | G3 B3 D4 B3 G3 B3 D4 B3 G3 B3 D4 B3 G3 B3 D4 B3 |"
                        "C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 | A3 C4 E4 C4 A3 C4 E4 C4 A3 C4 E4 C4 A3 C4 E4 C4 |"
                        "F3 A3 C4 A3 F3 A3 C4 A3 G3 B3 D4 B3 G3 B3 D4 B3 | C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4"});
  s.channels.push_back({Wave::Triangle, 0.36, 2, kBassEnv, 0.8,
                        "C3 . C4 . C3 . C4 G2 | A2 . A3 . A2 . A3 E3 | F2 . F3 . F2 . F3 C3 | G2 . G3 . G2 . G3 D3 |"
                        "C3 . C4 . C3 . C4 G2 | A2 . A3 . A2 . A3 E3 | F2 . F3 . G2 . G3 . | C3 . C4 . C3 . G2 ."});
  // Drums take 16 entries a bar, 128 in all, whatever the rates of the parts above. Bars 4 and 8
  // break the pattern of the rest, marking the middle and the end of the loop.
  s.drums =
      "k . h . s . h . k k h . s . h h | k . h . s . h . k k h . s . h h | k . h . s . h . k k h . s . h h | k . h . s . h . k . s . s s s s |"
      "k . h . s . h . k k h . s . h h | k . h . s . h . k k h . s . h h | k . h . s . h . k k h . s . h h | k . h . s . o . k . h . s . o .";
  return s;
}

// Character and level select, "Pick Your Fighter": easy-going, F major, F Dm Bb C.
Song pickFighter() {
  // The four chords are played twice, one to a bar. The last bar stays on C, the dominant, which
  // pulls back to the F of bar 1 when the loop restarts.
  Song s{110, 32, {}, "", 0.6};
  s.channels.push_back({Wave::Pulse50, 0.16, 2, kLeadEnv, 0.85,
                        "A4 - C5 - F5 - E5 - | D5 - A4 - F4 - A4 - | Bb4 - D5 - F5 - D5 C5 | C5 - - - E5 - G5 - |"
                        "A5 - G5 F5 E5 - F5 - | D5 - E5 F5 A5 - F5 - | Bb5 - A5 G5 F5 - D5 - | E5 - - - C5 - - -",
                        0.2});
  s.channels.push_back({Wave::Pulse12, 0.06, 4, kPluckEnv, 0.6,
                        "F4 A4 C5 A4 F4 A4 C5 A4 F4 A4 C5 A4 F4 A4 C5 A4 | D4 F4 A4 F4 D4 F4 A4 F4 D4 F4 A4 F4 D4 F4 A4 F4 |"
                        "Bb3 D4 F4 D4 Bb3 D4 F4 D4 Bb3 D4 F4 D4 Bb3 D4 F4 D4 | C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 |"
                        "F4 A4 C5 A4 F4 A4 C5 A4 F4 A4 C5 A4 F4 A4 C5 A4 | D4 F4 A4 F4 D4 F4 A4 F4 D4 F4 A4 F4 D4 F4 A4 F4 |"
                        "Bb3 D4 F4 D4 Bb3 D4 F4 D4 Bb3 D4 F4 D4 Bb3 D4 F4 D4 | C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4 C4 E4 G4 E4"});
  // At rate 1 a bar is four entries and the whole bass 32.
  s.channels.push_back({Wave::Triangle, 0.36, 1, kBassEnv, 0.9,
                        "F2 - F3 C3 | D3 - A2 D3 | Bb2 - F3 Bb2 | C3 - G2 C3 | F2 - F3 C3 | D3 - A2 D3 | Bb2 - F3 Bb2 | C3 - G2 C3"});
  s.drums =
      "k . . . h . . . s . . . h . . . | k . . . h . . . s . . . h . k . | k . . . h . . . s . . . h . . . | k . . . h . . . s . . . h . h h |"
      "k . . . h . . . s . . . h . . . | k . . . h . . . s . . . h . k . | k . . . h . . . s . . . h . . . | k . . . h . . . s . s . o . . .";
  return s;
}

// Battle, "Rapid Reflex": fast and driving, A minor, Am F G E.
Song rapidReflex() {
  Song s{150, 32, {}, "", 0.9};
  // The G#5 in the two bars on E is the leading note of A minor, so the end of the loop leads into
  // the A5 that opens it.
  s.channels.push_back({Wave::Pulse25, 0.2, 2, kLeadEnv, 0.85,
                        "A5 - E5 A5 C6 - B5 A5 | F5 - C5 F5 A5 - G5 F5 | G5 - D5 G5 B5 - A5 G5 | G#5 - B5 - E6 - - - |"
                        "A5 C6 E6 - D6 C6 B5 A5 | F5 A5 C6 - B5 A5 G5 F5 | G5 B5 D6 - C6 B5 A5 G5 | E5 - G#5 - B5 - E5 -",
                        0.12});
  s.channels.push_back({Wave::Pulse12, 0.06, 2, kPluckEnv, 0.5,
                        "A4 E4 A4 E4 A4 E4 A4 E4 | F4 C4 F4 C4 F4 C4 F4 C4 | G4 D4 G4 D4 G4 D4 G4 D4 | G#4 E4 G#4 E4 B4 E4 G#4 E4 |"
                        "A4 E4 A4 E4 A4 E4 A4 E4 | F4 C4 F4 C4 F4 C4 F4 C4 | G4 D4 G4 D4 G4 D4 G4 D4 | G#4 E4 G#4 E4 B4 E4 G#4 E4"});
  // The rates are the reverse of the title track's: here the bass runs at 4 and the line above it
  // at 2. Each group of four repeats the root, with the octave on its third entry.
  s.channels.push_back({Wave::Triangle, 0.36, 4, kBassEnv, 0.7,
                        "A2 A2 A3 A2 A2 A2 A3 A2 A2 A2 A3 A2 A2 A2 A3 A2 | F2 F2 F3 F2 F2 F2 F3 F2 F2 F2 F3 F2 F2 F2 F3 F2 |"
                        "G2 G2 G3 G2 G2 G2 G3 G2 G2 G2 G3 G2 G2 G2 G3 G2 | E2 E2 E3 E2 E2 E2 E3 E2 E2 E2 E3 E2 E2 E2 E3 E2 |"
                        "A2 A2 A3 A2 A2 A2 A3 A2 A2 A2 A3 A2 A2 A2 A3 A2 | F2 F2 F3 F2 F2 F2 F3 F2 F2 F2 F3 F2 F2 F2 F3 F2 |"
                        "G2 G2 G3 G2 G2 G2 G3 G2 G2 G2 G3 G2 G2 G2 G3 G2 | E2 E2 E3 E2 E2 E2 E3 E2 E2 E2 E3 E2 E2 E2 E3 E2"});
  s.drums =
      "k . h k s . h . k k h . s . h s | k . h k s . h . k k h . s . h s | k . h k s . h . k k h . s . h s | k . h k s . h . k s s . s s s s |"
      "k . h k s . h . k k h . s . h s | k . h k s . h . k k h . s . h s | k . h k s . h . k k h . s . h s | k . s . k . s . k s k s s s o .";
  return s;
}

// Door scene, "Behind the Door": a tense little march, D minor, Dm Bb Gm A.
Song behindTheDoor() {
  Song s{100, 32, {}, "", 0.7};
  s.channels.push_back({Wave::Pulse25, 0.19, 2, kLeadEnv, 0.6,
                        "D5 . F5 . A5 - G5 F5 | D5 . F5 . Bb5 - A5 G5 | G5 . Bb5 . D6 - C6 Bb5 | A5 - C#6 - E6 - - - |"
                        "F5 - E5 D5 A4 - D5 - | F5 - E5 D5 Bb4 - D5 - | G5 - F5 E5 D5 - E5 - | C#5 - E5 - A5 - - -",
                        0.2});
  s.channels.push_back({Wave::Pulse12, 0.055, 2, kPluckEnv, 0.5,
                        "A4 D4 F4 D4 A4 D4 F4 D4 | Bb4 D4 F4 D4 Bb4 D4 F4 D4 | Bb4 D4 G4 D4 Bb4 D4 G4 D4 | A4 C#4 E4 C#4 A4 C#4 E4 C#4 |"
                        "A4 D4 F4 D4 A4 D4 F4 D4 | Bb4 D4 F4 D4 Bb4 D4 F4 D4 | Bb4 D4 G4 D4 Bb4 D4 G4 D4 | A4 C#4 E4 C#4 A4 C#4 E4 C#4"});
  // Bar 4 ends on C#3, a semitone under the D3 that opens bar 5. Bar 8 ends on A2 instead, a
  // fourth below the D3 at the loop's start.
  s.channels.push_back({Wave::Triangle, 0.36, 2, kBassEnv, 0.5,
                        "D3 . A2 . D3 . A2 . | Bb2 . F2 . Bb2 . F2 . | G2 . D3 . G2 . D3 . | A2 . E3 . A2 . C#3 . |"
                        "D3 . A2 . D3 . A2 . | Bb2 . F2 . Bb2 . F2 . | G2 . D3 . G2 . D3 . | A2 . E3 . A2 . A2 ."});
  s.drums =
      "k . . . s . s s k . . . s . . . | k . . . s . s s k . . . s . s . | k . . . s . s s k . . . s . . . | k . . . s . s s k . s . s s s s |"
      "k . . . s . s s k . . . s . . . | k . . . s . s s k . . . s . s . | k . . . s . s s k . . . s . . . | k . s . k . s . k s s s s s o .";
  return s;
}

}  // namespace

// The song is built and rendered afresh on each call, so a caller that needs the samples twice
// should keep them.
std::vector<float> musicTrack(MusicTrack which) {
  // There is no default case, which lets a compiler warn when a track is added without one. A
  // value outside the enum falls through to the empty vector.
  switch (which) {
    case MusicTrack::Title: return renderSong(titleTheme());
    case MusicTrack::Select: return renderSong(pickFighter());
    case MusicTrack::Play: return renderSong(rapidReflex());
    case MusicTrack::Door: return renderSong(behindTheDoor());
  }
  return {};
}

}  // namespace assetgen::audio
