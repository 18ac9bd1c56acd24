#pragma once
// The choice of the mouse cursor as screens make it, and the entries of the cursor table as the
// scenario sets them; the main window implements it over its cursor table. Main thread.

class ICursorSelect {
public:
    virtual ~ICursorSelect() = default;
    // Shows entry index (0..255) of the cursor table; other indices are ignored.
    virtual void ChangeCursor(int index) = 0;
    // Sets entry index (0..255) of the cursor table to the cursor file fileName of the DATA source,
    // or to entry listIndex (0..15) of the system cursor list. False when the cursor cannot be had.
    virtual bool SetCursorList(int index, const char* fileName) = 0;
    virtual bool SetCursorListSystem(int index, int listIndex) = 0;
};
