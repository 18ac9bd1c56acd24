#pragma once
// Screens make other screens only through this: by kind, with the kind's parameter block. The
// application registers one maker per kind at start-up, so no screen names another screen's class
// and screens that start each other (the title and the scenario screen) need not see each other.
// A kind without a maker makes nothing. Main thread.
#include <array>
#include <memory>
#include <variant>

#include "screens/ConfScreenParam.h"
#include "screens/MovieScreenParam.h"
#include "screens/OmakeScreenParam.h"
#include "screens/SaveLoadScreenParam.h"
#include "screens/SelectScreenParam.h"
#include "screens/SnrScreenParam.h"
#include "screens/TitleScreenParam.h"

class CBaseGame;
class CDIBBaseScreen;
struct ScreenServices;

enum class ScreenKind {
    Title,
    Scenario,
    Option,
    SaveLoad,
    Extras,
    Confirmation,
    Selection,
    Movie,
    Blank,  // an empty black screen, first while the game has no title screen of its own
    Count,
};

// The parameter block of a kind; kinds that take none get std::monostate.
// The option screen takes none.
using ScreenParam = std::variant<std::monostate, ConfScreenParam, MovieScreenParam, SnrScreenParam, TitleScreenParam,
                                 SelectScreenParam, SaveLoadScreenParam, OmakeScreenParam>;

class CScreenFactory {
public:
    // Makes and initialises a screen of its kind for services, below parent (not owned, may be
    // null), from param; null when it cannot be made (its error box shown).
    using Maker = std::unique_ptr<CDIBBaseScreen> (*)(ScreenServices& services, CBaseGame* parent,
                                                      const ScreenParam& param);

    // Registers the maker of kind, replacing any earlier one; null removes it.
    void Register(ScreenKind kind, Maker maker);
    bool IsRegistered(ScreenKind kind) const;
    // A new, initialised screen of kind; null for a kind without a maker or one that fails.
    std::unique_ptr<CDIBBaseScreen> Create(ScreenKind kind, ScreenServices& services, CBaseGame* parent,
                                           const ScreenParam& param = {}) const;

private:
    std::array<Maker, static_cast<size_t>(ScreenKind::Count)> mMakers{};
};
