// The region type: unions and differences against their band-ordered rectangle lists.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/Region.h"

namespace {

using platform::Rect;
using platform::Region;

// Rectangles as (left, top, right, bottom), which gtest can compare and print.
using Box = std::array<int32_t, 4>;

Box B(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::vector<Box> Boxes(const std::vector<Rect>& rects)
{
    std::vector<Box> out;
    for (const Rect& r : rects) {
        out.push_back(B(r));
    }
    return out;
}

// One step of a case: `add` picks UnionRect, otherwise SubtractRect. Steps run in list order on
// one region, so a subtraction removes only what earlier steps added.
struct Op {
    bool add;
    Rect rect;
};

struct RegionCase {
    const char* what;
    std::vector<Op> ops;
    std::vector<Box> rects;  // in bands: by top, then left
};

TEST(Region, OperationsGiveTheirRectangleListsInBands)
{
    // The lists split at each height where the covered spans change. In the overlapping union, y 0
    // to 5 has only the first square, 5 to 10 has both joined into the span 0 to 15, and 10 to 15
    // only the second, hence three rectangles. In the far-outside case the distance from
    // -2147483647 to 1 is 2147483648, one more than int32_t holds, so arithmetic across the whole
    // region must not rely on that width.
    const std::vector<RegionCase> cases = {
        {"one rectangle", {{true, {2, 3, 10, 7}}}, {{2, 3, 10, 7}}},
        {"overlapping union",
         {{true, {0, 0, 10, 10}}, {true, {5, 5, 15, 15}}},
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"touching rectangles merge", {{true, {0, 0, 4, 4}}, {true, {4, 0, 8, 4}}}, {{0, 0, 8, 4}}},
        {"side by side in one band", {{true, {0, 0, 2, 2}}, {true, {5, 0, 7, 2}}}, {{0, 0, 2, 2}, {5, 0, 7, 2}}},
        {"hole",
         {{true, {0, 0, 10, 10}}, {false, {3, 3, 6, 6}}},
         {{0, 0, 10, 3}, {0, 3, 3, 6}, {6, 3, 10, 6}, {0, 6, 10, 10}}},
        {"difference of everything", {{true, {0, 0, 10, 10}}, {false, {-5, -5, 20, 20}}}, {}},
        {"negative coordinates",
         {{true, {-20, -5, -10, 5}}, {true, {-15, 0, 3, 2}}},
         {{-20, -5, -10, 0}, {-20, 0, 3, 2}, {-20, 2, -10, 5}}},
        {"empty and inverted rectangles change nothing",
         {{true, {0, 0, 4, 4}},
          {true, {9, 9, 9, 20}},
          {true, {9, 9, 3, 12}},
          {false, {1, 1, 1, 3}},
          {false, {3, 3, 0, 0}}},
         {{0, 0, 4, 4}}},
        {"far outside any image",
         {{true, {-2147483647, -2147483647, -2147483000, -2147483000}}, {true, {0, 0, 1, 1}}},
         {{-2147483647, -2147483647, -2147483000, -2147483000}, {0, 0, 1, 1}}},
    };
    for (const RegionCase& c : cases) {
        // A fresh region per case keeps rectangles of one case out of the next.
        Region r;
        for (const Op& op : c.ops) {
            if (op.add) {
                r.UnionRect(op.rect);
            } else {
                r.SubtractRect(op.rect);
            }
        }
        // Comparing whole vectors checks order and splitting too: the same area cut up differently
        // fails.
        EXPECT_EQ(Boxes(r.Rects()), c.rects) << c.what;
        EXPECT_EQ(r.RectCount(), c.rects.size()) << c.what;
        EXPECT_EQ(r.IsEmpty(), c.rects.empty()) << c.what;
    }
}

TEST(Region, BoundsAndEmptiness)
{
    Region r;
    EXPECT_TRUE(r.IsEmpty());
    // `Box{}` is four zeros, which is what an empty region must give as its bounds.
    EXPECT_EQ(B(r.Bounds()), Box{});
    r.UnionRect({-3, 4, 2, 9});
    r.UnionRect({10, -1, 12, 0});
    // Each side comes from whichever rectangle reaches further: left and bottom from the first,
    // top and right from the second.
    EXPECT_EQ(B(r.Bounds()), (Box{-3, -1, 12, 9}));
    r.Clear();
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(r.Rects().empty());
}

TEST(Region, RegionsCombineAndCopyByValue)
{
    Region a, b;
    a.UnionRect({0, 0, 10, 10});
    b.UnionRect({5, 0, 15, 10});

    Region u = a;
    u.Union(b);
    EXPECT_EQ(Boxes(u.Rects()), (std::vector<Box>{{0, 0, 15, 10}}));
    EXPECT_EQ(Boxes(a.Rects()), (std::vector<Box>{{0, 0, 10, 10}})) << "the copy is independent";

    Region d = a;
    d.Subtract(b);
    EXPECT_EQ(Boxes(d.Rects()), (std::vector<Box>{{0, 0, 5, 10}}));

    Region moved = std::move(d);
    EXPECT_EQ(Boxes(moved.Rects()), (std::vector<Box>{{0, 0, 5, 10}}));
    EXPECT_TRUE(d.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from region is empty and usable
    d.UnionRect({1, 1, 2, 2});
    EXPECT_EQ(d.RectCount(), 1u);

    // Assignments over regions that hold several rectangles must not leak or share them.
    Region many;
    // Makes 25 unit squares down the diagonal, at 0, 2, up to 48. No two touch, so none can merge
    // and the list stays long.
    for (int i = 0; i < 50; i += 2) {
        many.UnionRect({i, i, i + 1, i + 1});
    }
    many = a;
    EXPECT_EQ(Boxes(many.Rects()), Boxes(a.Rects()));
    many = std::move(u);
    EXPECT_EQ(Boxes(many.Rects()), (std::vector<Box>{{0, 0, 15, 10}}));
    // Going through a reference makes this a self-assignment. An assignment that freed its old
    // rectangles before copying would lose the one it should keep.
    Region& self = many;
    many = self;
    EXPECT_EQ(many.RectCount(), 1u);
}

}  // namespace
