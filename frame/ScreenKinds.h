#pragma once
// The screen kinds this game has, registered with the screen factory at start-up.
class CScreenFactory;

// Registers the makers of the kinds that exist: the confirmation screen, the blank screen, the
// scenario interpreter and the movie screen.
void RegisterScreenKinds(CScreenFactory& factory);
