#pragma once
// What the transition engine keeps while the rotating, twisting, bouncing and "kacchin" kinds and
// the 3-D glass and rotating-door kinds run, and the geometry of each: pure functions of the
// progress, so that the engine's draws and steps only blit what they compute.
//
// Progress t is elapsed / duration in single precision. Every float expression keeps the order of
// its operations (the build forbids contraction), and every float-to-integer conversion truncates
// toward zero and saturates, so that no value a scenario can give reaches an undefined conversion.
#include <cstdint>
#include <memory>

#include "base/Vector.h"
#include "graphics/DIBVertex.h"

class CDIBImage;

// The new picture grows from the centre of the target while turning once.
struct OverlapRotateEffect {
    int32_t mode = 0;  // 0 counter-clockwise, 1 clockwise; any other value is kept as 0
    // The angles about the centre (400, 300) of the screen corners (0, 0), (800, 0), (800, 600),
    // (0, 600), in 0..2pi, measured counter-clockwise with y pointing up.
    float angle[4] = {};

    void Prepare(int32_t mode);
    // The quad of the new picture (toW x toH) on a target of targetW x targetH at elapsed of
    // duration: destination corners turned about the target's centre, source the whole picture.
    DIBVERTEX Quad(int32_t elapsed, int32_t duration, int32_t toW, int32_t toH, int32_t targetW, int32_t targetH) const;
};

// The old picture twists and shrinks into the centre over a grid of 50 x 50 points.
struct OverlapTwistEffect {
    static constexpr int32_t kPoints = 50;

    // One grid point: where it lands and the source pixel it carries.
    struct Point {
        int16_t x;
        int16_t y;
        int16_t u;
        int16_t v;
    };

    int32_t mode = 0;  // 0 and 1 twist; any other value only shrinks

    // The kPoints x kPoints points at progress t, row by row.
    void Grid(float t, Point (&points)[kPoints * kPoints]) const;
};

// The new picture swings count times to (dx, dy) and back.
struct OverlapBoundEffect {
    int32_t mode = 0;  // 0, 10 move; 1, 11 stretch; 10 and 11 die down to half; others draw nothing
    int32_t count = 0;
    int32_t dx = 0;
    int32_t dy = 0;

    // The offset at progress t; (0, 0) for a zero vector, which has no direction to swing along.
    void Offset(float t, float* ox, float* oy) const;
};

// The new picture's halves slide in from opposite edges, meet and bounce open twice.
struct OverlapKacchinEffect {
    int32_t mode = 0;  // 0 top and bottom halves, 1 left and right; others show the old picture

    // How far a half of size h has travelled at progress t (h when closed).
    static int32_t Travel(float t, int32_t h);
};

// The old picture shatters into 9 x 9 pieces that fly and spin away.
struct OverlapGlassEffect {
    static constexpr int32_t kPoints = 10;
    static constexpr int32_t kPieces = kPoints - 1;

    struct GridPoint {
        int32_t x;
        int32_t y;
    };

    struct Piece {
        CVector position;   // top-left corner, where the last step put it
        CVector direction;  // unit flight direction, or zero for pieces that only spin
        int32_t width;      // x(j + 1) - x(j) + 1
        int32_t height;     // y(i + 1) - y(i) + 1
        float spinZ;        // total spins about z, x and y, in -2pi .. 2pi
        float spinX;
        float spinY;
        DIBVERTEX quad;  // destination from the last step; source the piece's grid cell
    };

    int32_t mode = 0;  // 0 outward and toward the viewer, 1 up, 2 down, 3 left, 4 right, others spin
    // kPoints x kPoints and kPieces x kPieces, row by row; null when they could not be made, and
    // the kind then runs as Blt.
    std::unique_ptr<GridPoint[]> grid;
    std::unique_ptr<Piece[]> pieces;

    // Makes the grid and the pieces, drawing three random numbers per piece in row order (z, x, y
    // spin). False when the arrays cannot be made; nothing is drawn from the generator then.
    bool Prepare(int32_t mode);
    // Moves, spins and projects every piece at progress t.
    void Step(float t);
};

// The picture turns like a door through the screen centre; the old one on the first half-turn,
// the new one on the second.
struct OverlapRotDoorEffect {
    int32_t mode = 0;  // 1 about x, 2 about z, any other about y
    int32_t side = 0;  // the picture shown: 0 from, 1 to
    DIBVERTEX quad = {};

    // The side and the quad at elapsed of duration; the source is the whole of the picture shown
    // (from is fromW x fromH, to is toW x toH).
    void Step(int32_t elapsed, int32_t duration, int32_t fromW, int32_t fromH, int32_t toW, int32_t toH);
};
