#pragma once
// The screen kinds this game has, registered with the screen factory at start-up.
class CScreenFactory;

// Registers the makers of the kinds that exist: the confirmation, blank, title, option, selection,
// scenario and movie screens.
void RegisterScreenKinds(CScreenFactory& factory);
