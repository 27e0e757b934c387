/*
 * Links the levels dialog to the effects kit in both directions. Settings go in as byte ranges,
 * checked and repacked per channel, and the kit's counts come back as histograms with their peaks.
 */
#include <algorithm>

#include "imaging/effects/Effects.h"
#include "imaging/operations/Levels.h"
#include "imaging/operations/ParameterCheck.h"

namespace fx = imaging::effects;

namespace imaging::operations {

namespace {
fx::ChannelLevels channel(const UInt8Range& in, const UInt8Range& out) {
    // Equal bounds pass, so 128 to 128 is accepted; 129 to 128 is not.
    require(in.Minimum <= in.Maximum && out.Minimum <= out.Maximum,
            "A levels range must not start above its end.");
    return {in.Minimum, in.Maximum, 1.0, out.Minimum, out.Maximum};
}

ChannelHistogram withMaximum(const std::array<uint64_t, 256>& counts) {
    ChannelHistogram h;
    h.counts = counts;
    h.Maximum = *std::max_element(counts.begin(), counts.end());
    return h;
}
}  // namespace

QImage apply(const QImage& picture, const Levels& p) {
    fx::Levels levels;  // `all` stays the identity
    levels.red = channel(p.InRangeRed, p.OutRangeRed);
    levels.green = channel(p.InRangeGreen, p.OutRangeGreen);
    levels.blue = channel(p.InRangeBlue, p.OutRangeBlue);
    return fx::apply(picture, levels);
}

LevelsHistograms CreateHistograms(const QImage& picture) {
    const fx::Histograms h = fx::channelHistograms(picture);
    std::array<uint64_t, 256> all{};
    // Counts are added level by level: 3 red, 4 green and 5 blue make 12. The combined peak must
    // therefore be found from these sums, not from the single channels' peaks.
    for (size_t i = 0; i < 256; ++i) all[i] = h.red[i] + h.green[i] + h.blue[i];
    return {withMaximum(all), withMaximum(h.red), withMaximum(h.green), withMaximum(h.blue)};
}

}  // namespace imaging::operations
