// The sixteen fighters, the enemy and the rage aura.
//
// Every figure is built from the same skeleton (head, torso, two arms, two legs) posed three
// ways: frame 1 stands on guard, frame 2 strikes to the right, frame 3 reels back hurt. What
// makes each fighter recognisable is its look: hair or headgear, top, sleeves, legwear, gloves,
// colours and build. All figures face right; the game flips the enemies.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {
namespace {

using namespace pal;

// A new Hair, Headgear or Top value needs a case in the matching switch of FigurePainter; without
// one the figure just gets the plain head or torso block.
enum class Hair { Bald, Short, Spiky, Topknot, Mohawk, Ponytail, Bowl, Buns };
enum class Headgear { None, Headband, Helmet, Cowboy, Chef, NinjaMask, Luchador, Knight, Robot, Hood, PoliceCap };
enum class Top { Gi, Bare, Jacket, Robe, Armor, Suit, Uniform, Qipao, Camo, ChefCoat, Vest, Hoodie };
enum class Sleeves { None, Short, Long };
enum class Legs { Pants, Shorts, Mawashi, Hakama };

// The tables below fill this by position, so moving or inserting a field shifts the values that
// follow it in each row. The three flags at the end have defaults, so a row may stop after gloves;
// to set a later flag it must spell out the earlier ones, as the sumo row does with false, true.
struct Look {
  Rgba skin;
  Hair hair;
  Rgba hairColour;
  Headgear gear;
  Rgba gearColour;
  Rgba accent;  // headband, sash, trim, plume: the one loud colour of a fighter
  Top top;
  Rgba topColour;
  Sleeves sleeves;
  Legs legs;
  Rgba legColour;
  Rgba belt;    // a=0: no belt
  Rgba shoes;   // a=0: barefoot
  Rgba gloves;  // a=0: bare fists
  bool bigGloves = false;
  bool big = false;  // heavy build: wider torso, thicker limbs
  bool moustache = false;
};

// Alpha 0 fails the opaque() tests on belt, shoes and gloves, so the belt is left out and feet and
// fists fall back to the skin colour.
constexpr Rgba kNone{0, 0, 0, 0};
constexpr Rgba kSkinLight = Peach, kSkinMid = Tan, kSkinDark = Brown;
constexpr Rgba kDarkHair = Slate;

// The row index plus one is the number in the file name: the sumo at index 5 becomes p_6_1.png to
// p_6_3.png. Reordering the rows therefore gives fighters each other's pictures.
const Look kFighters[16] = {
    // 1 karate: white gi, black belt, red headband, barefoot
    {kSkinLight, Hair::Spiky, kDarkHair, Headgear::Headband, Red, Red, Top::Gi, White, Sleeves::Long,
     Legs::Pants, White, Black, kNone, kNone},
    // 2 boxer: bare chest, blue trunks, big red gloves
    {kSkinMid, Hair::Short, Brown, Headgear::None, kNone, Red, Top::Bare, kSkinMid, Sleeves::None,
     Legs::Shorts, Blue, White, Red, Red, true},
    // 3 ninja: dark blue, masked, red scarf
    {kSkinLight, Hair::Bald, kDarkHair, Headgear::NinjaMask, Indigo, Red, Top::Suit, Indigo, Sleeves::Long,
     Legs::Pants, Indigo, Red, Slate, kNone},
    // 4 kung fu: yellow suit, bowl cut
    {kSkinLight, Hair::Bowl, kDarkHair, Headgear::None, kNone, Slate, Top::Suit, Yellow, Sleeves::Long,
     Legs::Pants, Yellow, Slate, Slate, kNone},
    // 5 luchador: green mask, gold belt, green tights
    {kSkinMid, Hair::Bald, kDarkHair, Headgear::Luchador, Green, Yellow, Top::Bare, kSkinMid, Sleeves::None,
     Legs::Pants, Green, Yellow, Green, kNone},
    // 6 sumo: heavy, topknot, purple mawashi
    {kSkinLight, Hair::Topknot, kDarkHair, Headgear::None, kNone, Purple, Top::Bare, kSkinLight, Sleeves::None,
     Legs::Mawashi, Purple, kNone, kNone, kNone, false, true},
    // 7 monk: bald, orange robe, prayer beads
    {kSkinMid, Hair::Bald, kDarkHair, Headgear::None, kNone, Brown, Top::Robe, Orange, Sleeves::Short,
     Legs::Pants, Orange, Yellow, Brown, kNone},
    // 8 samurai: topknot, blue kimono, grey hakama, white headband
    {kSkinLight, Hair::Topknot, kDarkHair, Headgear::Headband, White, White, Top::Gi, Navy, Sleeves::Long,
     Legs::Hakama, Stone, White, Brown, kNone},
    // 9 soldier: helmet and camouflage
    {kSkinMid, Hair::Short, Brown, Headgear::Helmet, Moss, Olive, Top::Camo, Green, Sleeves::Long,
     Legs::Pants, Moss, Olive, Umber, kNone},
    // 10 punk: pink mohawk, studded black vest, jeans
    {kSkinLight, Hair::Mohawk, Pink, Headgear::None, kNone, Silver, Top::Jacket, Slate, Sleeves::None,
     Legs::Pants, Navy, Silver, Slate, kNone},
    // 11 cowboy: hat, red shirt, brown vest, jeans
    {kSkinMid, Hair::Short, Tan, Headgear::Cowboy, Brown, Yellow, Top::Vest, Red, Sleeves::Long,
     Legs::Pants, Navy, Brown, Umber, kNone},
    // 12 robot: steel body, cyan visor
    {Silver, Hair::Bald, kDarkHair, Headgear::Robot, Silver, Cyan, Top::Armor, Silver, Sleeves::Long,
     Legs::Pants, Iron, Iron, Stone, Grey},
    // 13 brawler girl: hair buns, rose dress top with gold trim
    {kSkinLight, Hair::Buns, Umber, Headgear::None, kNone, Yellow, Top::Qipao, Rose, Sleeves::Short,
     Legs::Pants, Indigo, kNone, White, Yellow},
    // 14 police officer: cap, light blue shirt, navy trousers
    {kSkinDark, Hair::Short, kDarkHair, Headgear::PoliceCap, Navy, Yellow, Top::Uniform, Sky, Sleeves::Short,
     Legs::Pants, Navy, Black, Slate, kNone},
    // 15 chef: tall hat, white coat, moustache
    {kSkinLight, Hair::Short, Brown, Headgear::Chef, White, Red, Top::ChefCoat, White, Sleeves::Long,
     Legs::Pants, Stone, kNone, Slate, kNone, false, false, true},
    // 16 knight: plumed helm and armour
    {kSkinLight, Hair::Bald, kDarkHair, Headgear::Knight, Silver, Red, Top::Armor, Silver, Sleeves::Long,
     Legs::Pants, Silver, Brown, Iron, Iron},
};

// The enemy: a hooded thug with glowing eyes, in the colours no fighter uses.
const Look kEnemy = {Plum, Hair::Bald, kDarkHair, Headgear::Hood, Purple, Rose, Top::Hoodie, Purple,
                     Sleeves::Long, Legs::Pants, Slate, kNone, Black, kNone};

struct Pt {
  int x, y;
};

// One pose of the skeleton, in frame pixels (y down). The head is a 9 x 9 disc around `head`.
struct Pose {
  // Hair, face and headgear are all placed relative to this point. They reach at most seven rows
  // above it, and the highest head has y 8, so row 1 is the topmost one they use.
  Pt head;
  Pt torso;  // top-left of the torso block
  Pt backShoulder, backElbow, backHand;
  Pt frontShoulder, frontElbow, frontHand;
  Pt backHip, backKnee, backFoot;
  Pt frontHip, frontKnee, frontFoot;
  enum Face { Calm, Shout, Hurt } face;
};

// Each row runs head, torso, rear arm, lead arm, rear leg, lead leg, then the face. Both feet stay
// at y 29 in all three poses, so the ground line holds still while the head moves from x 12 to 14
// in the strike and back to 8 when hurt.
const Pose kPoses[3] = {
    // stand: on guard, lead fist forward, rear fist by the chin
    {{12, 8}, {8, 13}, {10, 14}, {12, 18}, {16, 15}, {14, 14}, {17, 18}, {19, 14},
     {10, 20}, {8, 25}, {7, 29}, {14, 20}, {16, 25}, {17, 29}, Pose::Calm},
    // strike: lunge with the lead arm fully out
    {{14, 9}, {9, 14}, {11, 15}, {8, 18}, {10, 19}, {15, 15}, {18, 15}, {21, 15},
     {11, 21}, {7, 25}, {4, 29}, {15, 21}, {18, 25}, {19, 29}, Pose::Shout},
    // hurt: knocked back, arms thrown up
    {{8, 10}, {7, 15}, {8, 16}, {4, 17}, {2, 14}, {13, 16}, {16, 13}, {18, 10},
     {9, 22}, {6, 26}, {4, 29}, {13, 22}, {15, 26}, {14, 29}, Pose::Hurt},
};

// Shadows and highlights are derived from the base colour, so a Look needs to name flat colours
// only.
Rgba shade(Rgba c) { return mix(c, Ink, 80); }
Rgba light(Rgba c) { return mix(c, White, 90); }

// Draws one look in one pose. It keeps references to both, so they must outlive the painter;
// drawFighters passes the constant tables and uses each painter for a single frame.
class FigurePainter {
 public:
  FigurePainter(const Look& look, const Pose& pose) : l_(look), p_(pose), c_(kFighterW, kFighterH) {}

  // Parts are painted from back to front, each covering the joints of those before it. The lead
  // arm comes last so that a raised fist stays in front of the face, and the outline waits until
  // the silhouette is complete.
  Canvas paint() {
    arm(p_.backShoulder, p_.backElbow, p_.backHand, true);
    leg(p_.backHip, p_.backKnee, p_.backFoot, true);
    torso();
    leg(p_.frontHip, p_.frontKnee, p_.frontFoot, false);
    head();
    arm(p_.frontShoulder, p_.frontElbow, p_.frontHand, false);
    c_.outline(Ink);
    return c_;
  }

 private:
  // Base thickness of a limb: the upper arm and shin use it as it is, the forearm is one thinner
  // and the thigh one thicker.
  int limb() const { return l_.big ? 4 : 3; }
  int torsoW() const { return l_.big ? 11 : 8; }
  // A heavy torso grows mostly backwards. In the stand pose, with torso x 8, a normal body covers
  // columns 8 to 15 and a heavy one 6 to 16.
  int torsoX() const { return p_.torso.x - (l_.big ? 2 : 0); }

  void arm(Pt shoulder, Pt elbow, Pt hand, bool back) {
    auto tone = [back](Rgba c) { return back ? shade(c) : c; };
    // The two tests together give the three sleeve lengths: None leaves the whole arm bare, Short
    // covers the upper arm only, and Long covers both parts.
    Rgba upper = l_.sleeves == Sleeves::None ? l_.skin : l_.topColour;
    Rgba fore = l_.sleeves == Sleeves::Long ? l_.topColour : l_.skin;
    c_.thickLine(shoulder.x, shoulder.y, elbow.x, elbow.y, limb(), tone(upper));
    c_.thickLine(elbow.x, elbow.y, hand.x, hand.y, limb() - 1, tone(fore));
    Rgba fist = l_.gloves.opaque() ? l_.gloves : l_.skin;
    if (l_.bigGloves) {
      // A 5 x 5 glove centred on the hand, against 3 x 3 for a plain fist. The highlight is kept
      // to the lead glove, as the rear arm lies in shadow.
      c_.fillEllipse(hand.x - 2, hand.y - 2, 5, 5, tone(fist));
      if (!back) c_.set(hand.x - 1, hand.y - 1, light(fist));
    } else {
      c_.fillRect(hand.x - 1, hand.y - 1, 3, 3, tone(fist));
    }
  }

  void leg(Pt hip, Pt knee, Pt foot, bool back) {
    auto tone = [back](Rgba c) { return back ? shade(c) : c; };
    // Shorts cover the thigh and leave the shin bare, while a mawashi leaves both bare, which is
    // why the thigh has its own test below.
    bool bareShin = l_.legs == Legs::Shorts || l_.legs == Legs::Mawashi;
    Rgba thigh = l_.legs == Legs::Mawashi ? l_.skin : l_.legColour;
    // Hakama legs keep width 5 from hip to foot so they read as wide cloth. Other legs taper, from
    // 4 to 3 on a normal build and from 5 to 4 on a heavy one.
    int w = l_.legs == Legs::Hakama ? 5 : limb() + 1;
    c_.thickLine(hip.x, hip.y, knee.x, knee.y, w, tone(thigh));
    // The shin stops one row above the foot point, where the foot block begins.
    c_.thickLine(knee.x, knee.y, foot.x, foot.y - 1, l_.legs == Legs::Hakama ? 5 : limb(),
                 tone(bareShin ? l_.skin : l_.legColour));
    Rgba feet = l_.shoes.opaque() ? l_.shoes : l_.skin;
    // The foot runs from one column behind the ankle to two in front, so the toes point right, the
    // way the figure faces. The shoe's highlight sits on the foremost of those columns.
    c_.fillRect(foot.x - 1, foot.y, 4, 2, tone(feet));
    if (l_.shoes.opaque()) c_.set(foot.x + 2, foot.y, tone(light(feet)));
  }

  // Lays down the block with its shaded back column and lit top row, then the details of the
  // garment, and last the belt or mawashi, which has to lie over those details.
  void torso() {
    int x = torsoX(), y = p_.torso.y, w = torsoW(), h = 8;
    Rgba base = l_.topColour;
    c_.fillRoundRect(x, y, w, h, 1, base);
    // With x 6 and w 11 the block ends at column 16 and the belly at column 19, so it stands out
    // three columns in front.
    if (l_.big) c_.fillEllipse(x + 2, y + 1, w + 1, 10, base);  // belly bulging forward
    c_.vline(x, y + 1, y + h - 2, shade(base));
    c_.hline(x + 1, x + w - 2, y, light(base));
    int mid = x + w / 2;
    switch (l_.top) {
      case Top::Gi:
        c_.set(mid, y, l_.skin), c_.set(mid + 1, y, l_.skin), c_.set(mid, y + 1, l_.skin);
        c_.line(mid - 2, y, mid + 1, y + 4, shade(base));
        break;
      case Top::Bare:
        // On a heavy build the chest line ends three columns sooner and the navel moves two
        // forward, to suit the belly.
        c_.hline(x + 2, x + w - 2 - (l_.big ? 3 : 0), y + 3, shade(base));
        c_.set(mid + (l_.big ? 2 : 0), y + 5, shade(base));
        break;
      case Top::Jacket:
        // The low bit of i moves every other stud down a row, giving a zigzag; the beads of the
        // robe use the same trick.
        for (int i = 0; i < 3; ++i) c_.set(x + 2 + 2 * i, y + 1 + (i & 1), l_.accent);  // studs
        c_.vline(x + w - 3, y + 1, y + h - 2, shade(base));
        c_.set(mid, y, l_.skin), c_.set(mid + 1, y, l_.skin);
        break;
      case Top::Robe:
        c_.line(x + 1, y, x + w - 1, y + 5, shade(base));
        for (int i = 0; i < 4; ++i) c_.set(x + 2 + i, y + 2 + (i & 1), l_.accent);  // beads
        break;
      case Top::Armor:
        c_.hline(x + 1, x + w - 2, y + 4, Grey);
        c_.set(x + 2, y + 1, White), c_.set(x + 3, y + 1, Ice);
        c_.vline(mid, y + 1, y + 3, Grey);
        break;
      case Top::Suit:
        for (int i = 0; i < 3; ++i) c_.set(mid + 1, y + 1 + 2 * i, l_.accent);  // frog buttons
        c_.vline(x + 1, y + 1, y + h - 2, shade(base));
        break;
      case Top::Uniform:
        c_.vline(mid, y, y + 4, Navy);  // tie
        c_.set(x + w - 2, y + 2, l_.accent);  // badge
        break;
      case Top::Qipao:
        c_.hline(x + 1, x + w - 2, y, l_.accent);
        c_.line(mid - 1, y, mid + 2, y + 3, l_.accent);
        break;
      case Top::Camo:
        // Marks every fifth pixel of a row and moves one column right with each row down, which
        // makes diagonal patches. For example (8, 13) gives 56 + 39 = 95 and (9, 14) gives 63 + 42
        // = 105, both divisible by 5. There is no randomness, so each run draws the same cloth.
        for (int j = y; j < y + h; ++j)
          for (int i = x; i < x + w; ++i)
            if ((i * 7 + j * 3) % 5 == 0) c_.tint(i, j, Moss);
        break;
      case Top::ChefCoat:
        c_.hline(x + 1, x + w - 2, y, l_.accent);  // neckerchief
        for (int i = 0; i < 2; ++i) c_.set(mid - 1, y + 2 + 2 * i, Silver), c_.set(mid + 2, y + 2 + 2 * i, Silver);
        break;
      case Top::Vest:
        c_.fillRect(x, y + 1, 2, h - 1, Brown), c_.fillRect(x + w - 2, y + 1, 2, h - 1, Brown);
        c_.set(mid, y, l_.accent), c_.set(mid + 1, y, l_.accent);  // bandana knot
        break;
      case Top::Hoodie:
        c_.hline(x + 2, x + w - 2, y + 5, shade(base));  // pocket
        c_.set(mid, y + 1, Silver), c_.set(mid + 2, y + 1, Silver);  // strings
        break;
    }
    // A mawashi takes the place of the belt, so a belt colour in such a row has no effect. It is
    // two columns wider than the torso block and has a flap hanging below it.
    if (l_.legs == Legs::Mawashi) {
      c_.fillRect(x, y + h - 2, w + 2, 4, l_.legColour);
      c_.fillRect(mid + 1, y + h + 2, 3, 2, l_.legColour);
      c_.hline(x, x + w + 1, y + h - 2, light(l_.legColour));
    } else if (l_.belt.opaque()) {
      c_.hline(x, x + w - 1, y + h - 2, l_.belt);
      // A gi belt also gets two pixels stepping down to the right, the loose end of its knot.
      if (l_.top == Top::Gi) c_.set(mid + 1, y + h - 1, l_.belt), c_.set(mid + 2, y + h, l_.belt);
    }
  }

  // Tests against a circle of diameter 9 with both offsets doubled, so that the radius of 4.5
  // needs no fractions: 2 * 4.5 = 9, and 9 squared is 81. Offset (4, 2) gives 64 + 16 = 80 and is
  // inside; (4, 3) gives 64 + 36 = 100 and is outside.
  bool inHead(int x, int y) const {
    long dx = 2L * (x - p_.head.x), dy = 2L * (y - p_.head.y);
    return dx * dx + dy * dy <= 81;
  }

  // The robot and the hood replace the whole head and return early, so they get no hair and look
  // the same in every pose. For the others the order matters: hair goes over the skin, the face
  // over the hair, and headgear over both.
  void head() {
    const int hx = p_.head.x, hy = p_.head.y;
    if (l_.gear == Headgear::Robot) {
      c_.fillRoundRect(hx - 4, hy - 4, 9, 9, 1, l_.gearColour);
      c_.fillRect(hx - 1, hy - 1, 5, 2, l_.accent);
      c_.set(hx + 2, hy - 1, White);
      c_.hline(hx - 3, hx + 3, hy + 3, Grey);
      c_.vline(hx - 1, hy - 7, hy - 5, Grey);
      // Drawn after the antenna because it recolours the antenna's top pixel.
      c_.set(hx - 1, hy - 7, Red);
      return;
    }
    if (l_.gear == Headgear::Hood) {
      c_.fillEllipse(hx - 5, hy - 5, 10, 11, l_.gearColour);
      c_.fillEllipse(hx - 1, hy - 3, 6, 7, Plum);
      c_.set(hx + 1, hy, l_.accent), c_.set(hx + 3, hy, l_.accent);
      c_.set(hx + 1, hy - 1, l_.accent), c_.set(hx + 3, hy - 1, l_.accent);
      return;
    }
    c_.fillCircle(hx, hy, 4, l_.skin);
    for (int y = hy - 4; y <= hy + 4; ++y) c_.tint(hx - 4, y, shade(l_.skin));
    hair();
    face();
    headgear();
  }

  // Clips to the head disc, so cap() can sweep a full square. Spikes, knots and buns that should
  // stick out of the disc are drawn on the canvas directly.
  void hairPixel(int x, int y) { if (inHead(x, y)) c_.set(x, y, l_.hairColour); }

  void hair() {
    const int hx = p_.head.x, hy = p_.head.y;
    Rgba hc = l_.hairColour;
    // Fills whole rows down to lowest, and the three rearmost columns further down to backLowest.
    // Short hair passes hy - 2 and hy + 1, so the nape is covered while the eyes at row hy stay
    // clear.
    auto cap = [&](int lowest, int backLowest) {
      for (int y = hy - 4; y <= hy + 4; ++y)
        for (int x = hx - 4; x <= hx + 4; ++x)
          if (y <= lowest || (x <= hx - 2 && y <= backLowest)) hairPixel(x, y);
    };
    switch (l_.hair) {
      case Hair::Bald:
        c_.set(hx - 1, hy - 3, light(l_.skin));
        break;
      case Hair::Short:
        cap(hy - 2, hy + 1);
        break;
      case Hair::Spiky:
        cap(hy - 2, hy + 1);
        c_.set(hx - 3, hy - 5, hc), c_.set(hx, hy - 5, hc), c_.set(hx + 2, hy - 5, hc);
        c_.set(hx - 5, hy - 2, hc), c_.set(hx - 5, hy, hc), c_.set(hx + 4, hy - 2, hc);
        break;
      case Hair::Topknot:
        cap(hy - 2, hy + 1);
        c_.fillRect(hx - 3, hy - 7, 3, 3, hc);
        c_.set(hx - 2, hy - 7, light(hc));
        break;
      case Hair::Mohawk:
        // Odd and even rows alternate between the plain and the lighter colour, which gives the
        // crest its stripes. Its upper three rows rise above the head disc.
        for (int y = hy - 7; y <= hy - 2; ++y) c_.hline(hx - 2, hx + 1, y, (y & 1) ? hc : light(hc));
        c_.set(hx - 3, hy - 6, hc), c_.set(hx + 2, hy - 5, hc);
        break;
      case Hair::Ponytail:
        cap(hy - 2, hy + 1);
        c_.thickLine(hx - 4, hy - 2, hx - 7, hy + 3, 2, hc);
        break;
      case Hair::Bowl:
        cap(hy - 1, hy + 2);
        c_.hline(hx - 4, hx + 4, hy - 1, hc);
        break;
      case Hair::Buns:
        cap(hy - 2, hy + 1);
        c_.fillCircle(hx - 4, hy - 4, 2, hc), c_.fillCircle(hx + 3, hy - 5, 2, hc);
        c_.set(hx + 3, hy - 6, l_.accent), c_.set(hx - 4, hy - 5, l_.accent);
        break;
    }
  }

  void face() {
    const int hx = p_.head.x, hy = p_.head.y;
    // These three cover the area of the eyes and draw their own features in headgear(), which runs
    // later and would paint over anything put here.
    bool masked = l_.gear == Headgear::NinjaMask || l_.gear == Headgear::Luchador || l_.gear == Headgear::Knight;
    if (masked) return;
    switch (p_.face) {
      case Pose::Calm:
        // The eyes sit one and three columns right of the centre, which is what turns the face to
        // the right.
        c_.vline(hx + 1, hy, hy + 1, Ink), c_.vline(hx + 3, hy, hy + 1, Ink);
        break;
      case Pose::Shout:
        c_.vline(hx + 1, hy, hy + 1, Ink), c_.vline(hx + 3, hy, hy + 1, Ink);
        c_.set(hx + 2, hy - 1, Ink), c_.set(hx + 4, hy - 1, Ink);  // angry brows
        c_.fillRect(hx + 2, hy + 3, 2, 1, Ink);
        break;
      case Pose::Hurt:
        c_.hline(hx, hx + 1, hy, Ink), c_.hline(hx + 3, hx + 4, hy, Ink);
        c_.fillRect(hx + 2, hy + 2, 2, 2, Ink);
        break;
    }
    // Comes after the mouth on purpose: in the hurt pose the mouth fills rows hy + 2 and hy + 3,
    // and the moustache covers the upper one.
    if (l_.moustache) c_.hline(hx + 1, hx + 4, hy + 2, l_.hairColour);
  }

  void headgear() {
    const int hx = p_.head.x, hy = p_.head.y;
    Rgba g = l_.gearColour;
    switch (l_.gear) {
      // Nothing to add for these: None has no headgear, and the other two were finished in head().
      case Headgear::None:
      case Headgear::Robot:
      case Headgear::Hood:
        break;
      case Headgear::Headband:
        for (int x = hx - 4; x <= hx + 4; ++x)
          if (inHead(x, hy - 2)) c_.set(x, hy - 2, l_.accent);
        // The knot's tails trail to the left, behind the head. In the hurt pose hx is 8, so the
        // end of the longer tail at hx - 8 lands on column 0; a longer one would leave the frame.
        c_.line(hx - 5, hy - 2, hx - 7, hy, l_.accent);
        c_.line(hx - 5, hy - 1, hx - 8, hy - 1, l_.accent);
        break;
      case Headgear::Helmet:
        c_.fillEllipse(hx - 5, hy - 6, 11, 8, g);
        c_.hline(hx - 5, hx + 5, hy - 2, shade(g));
        c_.set(hx - 2, hy - 5, light(g)), c_.set(hx - 1, hy - 5, light(g));
        break;
      case Headgear::Cowboy:
        c_.fillRoundRect(hx - 3, hy - 7, 7, 5, 1, g);
        c_.hline(hx - 3, hx + 3, hy - 4, l_.accent);
        c_.hline(hx - 7, hx + 6, hy - 3, g);
        c_.hline(hx - 6, hx + 5, hy - 2, shade(g));
        break;
      case Headgear::Chef:
        c_.fillEllipse(hx - 5, hy - 7, 10, 5, g);
        c_.fillRect(hx - 3, hy - 4, 7, 2, g);
        c_.hline(hx - 3, hx + 3, hy - 3, Silver);
        break;
      case Headgear::NinjaMask:
        // Covers the disc except for a slit two rows high, from hx - 1 to the front edge, where
        // the skin painted earlier shows through.
        for (int y = hy - 4; y <= hy + 4; ++y)
          for (int x = hx - 4; x <= hx + 4; ++x)
            if (inHead(x, y) && !(y >= hy - 1 && y <= hy && x >= hx - 1)) c_.set(x, y, g);
        c_.set(hx + 1, hy, Ink), c_.set(hx + 3, hy, Ink);
        if (p_.face == Pose::Hurt) c_.set(hx + 2, hy - 1, Ink);
        c_.hline(hx - 4, hx + 4, hy - 3, l_.accent);
        c_.line(hx - 5, hy - 3, hx - 8, hy - 1, l_.accent);
        break;
      case Headgear::Luchador:
        // The mask ends at row hy + 1, so mouth and chin remain skin. As face() skips masked
        // heads, the mouth is drawn here, and only when the pose is not calm.
        for (int y = hy - 4; y <= hy + 4; ++y)
          for (int x = hx - 4; x <= hx + 4; ++x)
            if (inHead(x, y) && y < hy + 2) c_.set(x, y, g);
        c_.fillRect(hx, hy - 1, 2, 2, White), c_.fillRect(hx + 3, hy - 1, 2, 2, White);
        c_.set(hx + 1, hy, Ink), c_.set(hx + 4, hy, Ink);
        c_.line(hx - 1, hy - 4, hx + 2, hy - 2, l_.accent), c_.line(hx - 3, hy - 2, hx - 1, hy + 1, l_.accent);
        if (p_.face != Pose::Calm) c_.fillRect(hx + 2, hy + 3, 2, 1, Ink);
        break;
      case Headgear::Knight:
        // Filling the disc also hides the shaded back column that head() made, so the column is
        // shaded again in the helmet's colour.
        for (int y = hy - 4; y <= hy + 4; ++y)
          for (int x = hx - 4; x <= hx + 4; ++x)
            if (inHead(x, y)) c_.set(x, y, x == hx - 4 ? shade(g) : g);
        c_.hline(hx - 1, hx + 4, hy, Ink);
        c_.set(hx + 1, hy + 2, Grey), c_.set(hx + 3, hy + 2, Grey);
        c_.set(hx - 2, hy - 3, White);
        c_.thickLine(hx - 1, hy - 5, hx - 5, hy - 6, 2, l_.accent);  // plume
        c_.set(hx - 7, hy - 5, l_.accent);
        break;
      case Headgear::PoliceCap:
        c_.fillRect(hx - 4, hy - 6, 9, 4, g);
        c_.hline(hx - 3, hx + 3, hy - 7, g);
        c_.hline(hx, hx + 6, hy - 2, Ink);
        c_.set(hx + 1, hy - 5, l_.accent);
        break;
    }
  }

  const Look& l_;
  const Pose& p_;
  Canvas c_;
};

// One frame of the rage aura: a flame-shaped glow behind the fighter, drawn in white and a
// translucent white rim so the game's tint colours it. Column by column, an ellipse around the
// body is topped with tongues of flame that move from frame to frame.
Canvas aura(int frame) {
  // The centre and height put the ellipse low in the frame, leaving the upper rows for the flames;
  // bottom is clamped because the middle columns reach the last row.
  const int w = 32, h = 44, cy = 27, ry = 17;
  Canvas c(w, h);
  const Rgba rim{255, 255, 255, 150}, body{255, 255, 255, 255};
  auto tongue = [frame](int x) {
    // Adding to x moves the tongues three columns left per frame. They repeat every 8 columns, so
    // going from the third frame back to the first is a move of two columns, nearly the same step,
    // and the loop shows no clear jump.
    int p = (x + frame * 3) % 8;
    return p < 4 ? p : 8 - p;  // a triangle wave, 0..4
  };
  for (int x = 0; x < w; ++x) {
    // Twice the distance from the centre line, which lies between columns 15 and 16 and so would
    // need halves: column 0 gives -31 and column 16 gives 1.
    int dx2 = 2 * x + 1 - w;
    double e = 1.0 - double(dx2 * dx2) / double(w * w);
    if (e <= 0) continue;
    int half = int(ry * std::sqrt(e));
    int central = 16 - std::abs(dx2) / 2;  // 0 at the sides, 16 in the middle
    // Tongues are scaled by 2 at the sides and by 6 in the middle, so a full one is 8 rows tall at
    // the edge and 24 at the centre, where max() cuts it off at the top of the frame.
    int lick = tongue(x) * (2 + central / 4);
    int top = std::max(0, cy - half - lick);
    int bottom = std::min(h - 1, cy + half);
    c.vline(x, top, bottom, rim);
    // The solid part starts three rows inside the rim and follows two thirds of the tongue, so the
    // rim is thickest at the tips. In frame 0 column 9 has half 15 and lick 4: the rim covers rows
    // 8 to 42 and the body rows 13 to 40.
    if (half > 3) c.vline(x, std::max(0, cy - half + 3 - lick * 2 / 3), bottom - 2, body);
  }
  for (int k = 0; k < 4; ++k) {  // embers above the flames
    // The remainders keep the embers in columns 4 to 27 and rows 0 to 5, whatever the frame
    // number, while shifting them from one frame to the next.
    int ex = (k * 9 + frame * 5) % (w - 8) + 4, ey = (k * 3 + frame * 4) % 6;
    c.set(ex, ey, body);
  }
  return c;
}

}  // namespace

// Adds 54 frames: 48 for the fighters, three for the enemy and three for the aura. The loop limits
// are written out, so they have to change along with the two tables, and numbers in the names
// count from 1 where the indexes count from 0.
void drawFighters(Frames& out) {
  for (int f = 0; f < 16; ++f)
    for (int k = 0; k < 3; ++k)
      out["p_" + std::to_string(f + 1) + "_" + std::to_string(k + 1) + ".png"] =
          FigurePainter(kFighters[f], kPoses[k]).paint();
  for (int k = 0; k < 3; ++k)
    out["e_1_" + std::to_string(k + 1) + ".png"] = FigurePainter(kEnemy, kPoses[k]).paint();
  for (int k = 0; k < 3; ++k) out["rage_" + std::to_string(k + 1) + ".png"] = aura(k);
}

}  // namespace assetgen
