// The letterbox: at frame shapes wider than the game, every scene shows inside the game's own
// rectangle and the bars beside it stay black, whatever art reaches beyond its edges.
#include <algorithm>
#include <string>

#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Picture.h"

namespace {

TEST_F(Launcher, EveryScenesDrawingStaysInsideTheGamesRectangle) {
    // The game is at most 140 x 224 design units: wider frames get bars left and right.
    const int shapes[][2] = {{1280, 1024}, {1920, 1080}, {1080, 1080}};
    const char* const scenes[] = {"title", "credit", "pickchar", "picklevel", "play", "door"};
    for (const auto& shape : shapes) {
        const int width = shape[0], height = shape[1];
        const float scale = std::min(width / 140.0f, height / 224.0f);
        const int left = static_cast<int>((width - 140 * scale) / 2) - 1, right = width - 1 - left;
        for (const char* scene : scenes) {
            const std::string shot = (userDir / (std::string(scene) + ".png")).string();
            LauncherResult run = play("size " + std::to_string(width) + " " + std::to_string(height) +
                                      "\nwait 2.5\nset lastScore 5\nset coin 60\ngo " + scene + "\nwait 2\nshot " +
                                      shot + "\n");
            ASSERT_EQ(run.status, 0) << run.err;
            const Picture picture = readPicture(shot);
            ASSERT_EQ(picture.width, width);
            int drawn = 0;   // pixels of the bars that are not black
            for (int y = 0; y < height; ++y)
                for (int x : {0, left / 2, left, right, right + left / 2, width - 1}) {
                    const uint8_t* p = picture.at(x, y);
                    drawn += p[0] > 8 || p[1] > 8 || p[2] > 8;
                }
            EXPECT_EQ(drawn, 0) << scene << " at " << width << " x " << height;
        }
    }
}

}  // namespace
