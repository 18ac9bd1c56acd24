/*
 * Turns a kind number and already read values into allowed counts, a transition description or an
 * action's set-up block, with one switch for each of these. The functions keep no state and report
 * no errors: the form and count functions tell a caller which counts fit, and the two mapping
 * functions then index values relying on that. A count that was not checked would make them read
 * beyond what the caller filled. The kinds count from 0, while the type stored in a result is one
 * higher.
 */
#include "interpreter/SnrCommandMaps.h"

#include <cstring>

#include "base/ExecLog.h"

SnrOverlapForm SnrOverlapFormOf(int32_t k)
{
    AddExecLog("SnrOverlapFormOf");
    switch (k) {
    case 0:
    case 1:
    case 10:
    case 11:
        return {2, 2, 0};
    case 2:
        return {4, 5, 4};
    case 3:
        return {4, 4, 4};
    case 4:
    case 6:
    case 8:
    case 9:
    case 13:
    case 14:
        return {3, 3, 0};
    case 5:
        return {6, 6, 3};
    case 7:
        return {6, 6, 0};
    default:
        // Only k itself is required. The -1 has to be tested before it is used as an upper limit,
        // since no count is below it.
        return {1, -1, 0};
    }
}

OverlapParam SnrOverlapParamOf(int32_t k, const int32_t* values, int count, const char* text)
{
    AddExecLog("SnrOverlapParamOf");
    OverlapParam param;
    param.type = k + 1;
    // Read before the switch, so values needs two elements even for a kind that takes nothing
    // after k.
    const int32_t duration = values[1];
    // strncpy leaves no terminator when the name fills the space, so the last byte is set by hand.
    // A longer name is cut to size - 1 bytes and a null text gives an empty name.
    auto copyName = [text](char* field, size_t size) {
        std::strncpy(field, text ? text : "", size - 1);
        field[size - 1] = '\0';
    };
    switch (k) {
    case 0:
    case 1:
        param.timed.duration = duration + 1;
        break;
    case 2:
        param.alpha.duration = duration;
        param.alpha.mode = values[2];
        copyName(param.alpha.rule, sizeof param.alpha.rule);
        // With four parameters values[4] was never given, so it is not read.
        param.alpha.vague = count >= 5 ? values[4] : 255;
        break;
    case 3:
        param.wipe.duration = duration;
        param.wipe.mode = values[2];
        copyName(param.wipe.mask, sizeof param.wipe.mask);
        break;
    case 4:
    case 6:
    case 8:
    case 9:
    case 13:
    case 14:
        param.moded.duration = duration;
        param.moded.mode = values[2];
        break;
    case 5:
        param.lensFlare.duration = duration;
        copyName(param.lensFlare.sprite, sizeof param.lensFlare.sprite);
        param.lensFlare.start = values[3];
        param.lensFlare.end = values[4];
        param.lensFlare.mode = values[5];
        break;
    case 7:
        param.bound.duration = duration;
        param.bound.mode = values[2];
        param.bound.count = values[3];
        param.bound.dx = values[4];
        param.bound.dy = values[5];
        break;
    case 10:
    case 11:
        param.timed.duration = duration;
        break;
    default:
        // Starts afresh because the type is already k + 1: k = 12 would otherwise leave here as
        // type 13.
        param = OverlapParam{};
        param.type = kOverlapBlt;
        param.timed.duration = 1;
        break;
    }
    return param;
}

bool SnrActionCountOk(int32_t kind, int count)
{
    AddExecLog("SnrActionCountOk");
    switch (kind) {
    case 0:
        return count == 5;
    case 1:
        // The lower limit guarantees one whole triple. A count of 9 also passes and gives (9 - 5)
        // / 3 = 1 point, its last value unused.
        return count >= 8 && count <= 5 + 3 * ActionParam::kMaxScrollPoints;
    case 2:
    case 3:
        return count == 7;
    case 4:
        return count == 2 || count == 6;
    default:
        return true;
    }
}

ActionParam SnrActionParamOf(int32_t kind, const int32_t* values, int count, const char* sprite)
{
    AddExecLog("SnrActionParamOf");
    ActionParam param;
    param.SetType(kind + 1);
    switch (kind) {
    case 0:
        param.SetI32(ActionParam::kRotPeriod, values[2]);
        param.SetI32(ActionParam::kRotLoops, values[3]);
        param.SetI32(ActionParam::kRotDirection, values[4]);
        break;
    case 1: {
        const int points = SnrScrollPoints(count);
        param.SetI32(ActionParam::kScrollDuration, values[2]);
        param.SetU8(ActionParam::kScrollLoop, values[3] != 0);
        param.SetU8(ActionParam::kScrollSpline, values[4] != 0);
        param.SetI32(ActionParam::kScrollCount, points);
        for (int i = 0; i < points; ++i) {
            // Point i starts at values[5 + 3 * i]. With 11 parameters there are two points, the
            // second in values[8] to values[10], the last ones given.
            const int32_t* p = values + 5 + 3 * i;
            param.SetScrollPoint(i, p[0], p[1], p[2]);
        }
        break;
    }
    case 2:
        // The parameters come as period, fadeIn, fadeOut, amplitude, mode.
        param.SetI32(ActionParam::kRasterPeriod, values[2]);
        param.SetI32(ActionParam::kRasterFadeIn, values[3]);
        param.SetI32(ActionParam::kRasterFadeOut, values[4]);
        param.SetI32(ActionParam::kRasterAmplitude, values[5]);
        param.SetI32(ActionParam::kRasterMode, values[6]);
        break;
    case 3:
        param.SetI32(ActionParam::kRainFallTime, values[2]);
        param.SetI32(ActionParam::kRainCount, values[3]);
        param.SetI32(ActionParam::kRainSway, values[4]);
        param.SetI32(ActionParam::kRainWind, values[5]);
        // The image name is the seventh parameter, so values[6] is not read here.
        param.SetRainSprite(sprite ? sprite : "");
        break;
    case 4: {
        // With two parameters values[2] to values[5] hold nothing, so the fixed settings replace
        // all four together.
        const bool given = count == 6;
        param.SetI32(ActionParam::kFireSeedBase, given ? values[2] : 10000);
        param.SetI32(ActionParam::kFireSeedCentre, given ? values[3] : 400);
        param.SetI32(ActionParam::kFireSeedSpread, given ? values[4] : 800);
        param.SetI32(ActionParam::kFireFront, given ? values[5] != 0 : 1);
        break;
    }
    default:
        break;
    }
    return param;
}
