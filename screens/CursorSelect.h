#pragma once
// The choice of the mouse cursor as screens make it; the main window implements it over its
// cursor table. Main thread.

class ICursorSelect {
public:
    virtual ~ICursorSelect() = default;
    // Shows entry index (0..255) of the cursor table; other indices are ignored.
    virtual void ChangeCursor(int index) = 0;
};
