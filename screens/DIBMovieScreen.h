#pragma once
// The movie screen: plays one full-screen movie through the video player, then returns to the
// screen that pushed it (the title screen for its opening movie, the scenario screen for MOVIE)
// with a fade through black and, when asked, a change of music. While the movie plays the frame
// loop shows the player's frames and the screen draws nothing; when the movie ends (or is
// skipped) the screen keeps the player's still image as its picture for the return transition.
#include <cstdint>
#include <memory>

#include "screens/DIBBaseScreen.h"
#include "screens/MovieScreenParam.h"
#include "screens/ScreenFactory.h"

class CDIBMovieScreen : public CDIBBaseScreen {
public:
    static constexpr int32_t kFadeMs = 1000;

    // parent: the screen that pushes this one.
    CDIBMovieScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBMovieScreen() override;

    // Copies the parameters and makes the 800x600 picture (the base images are not made). False,
    // without a box, when the picture cannot be made or param is null.
    using CDIBBaseScreen::Initialize;
    bool Initialize(const MovieScreenParam* param);
    void Release() override;
    // Starts the movie in the first frame, waits for its end or a skip key, keeps its last frame
    // and returns.
    void Move() override;
    // Nothing while the movie plays; then the picture.
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    void Update() override;

    // The screen factory's maker of the movie kind: the parameter block must be a MovieScreenParam.
    static std::unique_ptr<CDIBBaseScreen> Make(ScreenServices& services, CBaseGame* parent, const ScreenParam& param);

    const MovieScreenParam& GetParam() const { return mParam; }
    int32_t GetStep() const { return mStep; }

private:
    // Back to the screen below, through black, with the music change when one is asked for.
    void OnEnd();

    MovieScreenParam mParam;
    std::unique_ptr<CDIBImage> mpPicture;
};
