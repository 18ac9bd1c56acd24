/*
 * Ties each screen kind to the function that makes it. Registration stores only makers; a screen
 * is built when the factory later calls one with the shared services, the parent and the kind's
 * parameters. The two makers here wrap screens whose constructor and Initialize are separate steps
 * and give null when Initialize fails.
 */
#include "frame/ScreenKinds.h"

#include <memory>

#include "base/ExecLog.h"
#include "interpreter/DIBSnrScreen.h"
#include "screens/DIBBlankScreen.h"
#include "screens/DIBConfScreen.h"
#include "screens/DIBMovieScreen.h"
#include "screens/DIBOmakeScreen.h"
#include "screens/DIBOptionScreen.h"
#include "screens/DIBSaveLoadScreen.h"
#include "screens/DIBSelectScreen.h"
#include "screens/DIBTitleScreen.h"
#include "screens/ScreenFactory.h"
#include "screens/ScreenServices.h"

namespace {

std::unique_ptr<CDIBBaseScreen> MakeConfirmation(ScreenServices& services, CBaseGame* parent, const ScreenParam& param)
{
    AddExecLog("MakeConfirmation");
    auto screen = std::make_unique<CDIBConfScreen>(services, parent);
    // get_if yields null when param holds another kind's parameters, and Initialize is handed that
    // null. On failure the unique_ptr deletes the half-made screen.
    if (!screen->Initialize(std::get_if<ConfScreenParam>(&param))) return nullptr;
    return screen;
}

// Parent and parameters are unused, but the signature must match the other makers to be
// registered.
std::unique_ptr<CDIBBaseScreen> MakeBlank(ScreenServices& services, CBaseGame*, const ScreenParam&)
{
    AddExecLog("MakeBlank");
    auto screen = std::make_unique<CDIBBlankScreen>(services);
    if (!screen->Initialize()) return nullptr;
    return screen;
}

}  // namespace

// A new kind needs a line here before the factory can make it.
void RegisterScreenKinds(CScreenFactory& factory)
{
    AddExecLog("RegisterScreenKinds");
    factory.Register(ScreenKind::Confirmation, MakeConfirmation);
    factory.Register(ScreenKind::Blank, MakeBlank);
    factory.Register(ScreenKind::Title, CDIBTitleScreen::Make);
    factory.Register(ScreenKind::Option, CDIBOptionScreen::Make);
    factory.Register(ScreenKind::SaveLoad, CDIBSaveLoadScreen::Make);
    factory.Register(ScreenKind::Extras, CDIBOmakeScreen::Make);
    factory.Register(ScreenKind::Selection, CDIBSelectScreen::Make);
    factory.Register(ScreenKind::Scenario, CDIBSnrScreen::Make);
    factory.Register(ScreenKind::Movie, CDIBMovieScreen::Make);
}
