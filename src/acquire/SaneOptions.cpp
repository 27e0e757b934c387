#include "acquire/SaneOptions.h"

#include <sane/saneopts.h>

#include <QSizeF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// One option of the device, found by its name while it is active.
struct Option {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = nullptr;
};

std::optional<Option> findOption(SANE_Handle handle, const char* name) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d) return std::nullopt;
        if (d->name && std::strcmp(d->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(d->cap)) return std::nullopt;
            return Option{i, d};
        }
    }
}

bool settable(const Option& o) {
    return SANE_OPTION_IS_SETTABLE(o.d->cap);
}

bool isNumber(const Option& o) {
    return (o.d->type == SANE_TYPE_INT || o.d->type == SANE_TYPE_FIXED) &&
           o.d->size == sizeof(SANE_Word);
}

double fromWord(const Option& o, SANE_Word word) {
    return o.d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

std::optional<double> numberValue(SANE_Handle handle, const Option& o) {
    SANE_Word word = 0;
    if (!isNumber(o) || sane_control_option(handle, o.index, SANE_ACTION_GET_VALUE, &word,
                                            nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return fromWord(o, word);
}

void setNumber(SANE_Handle handle, const Option& o, double value) {
    if (!isNumber(o) || !settable(o)) return;
    SANE_Word word = o.d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(std::lround(value));
    // A device that rounds or refuses the value scans with its own.
    sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, &word, nullptr);
}

// The [minimum, maximum] of a number option with a range.
std::optional<std::pair<double, double>> rangeOf(const Option& o) {
    if (!isNumber(o) || o.d->constraint_type != SANE_CONSTRAINT_RANGE) return std::nullopt;
    const SANE_Range& r = *o.d->constraint.range;
    return std::make_pair(fromWord(o, r.min), fromWord(o, r.max));
}

// The picture type a scan mode gives, by the names backends use.
std::optional<PictureType> typeOfMode(const char* mode) {
    const QString m = QString::fromUtf8(mode).toLower();
    if (m.contains(QLatin1String("color")) || m.contains(QLatin1String("colour")))
        return PictureType::Colour;
    if (m.contains(QLatin1String("gray")) || m.contains(QLatin1String("grey")))
        return PictureType::Greyscale;
    for (const char* word : {"lineart", "line art", "binary", "black", "halftone"})
        if (m.contains(QLatin1String(word))) return PictureType::BlackAndWhite;
    return std::nullopt;
}

// The device's mode for each picture type, where it has one (SANE's own
// "Lineart" before other black-and-white modes, such as halftone).
std::array<const char*, 3> modesByType(const Option& mode) {
    std::array<const char*, 3> modes{};
    if (mode.d->type != SANE_TYPE_STRING || mode.d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return modes;
    for (const SANE_String_Const* value = mode.d->constraint.string_list; *value; ++value) {
        const std::optional<PictureType> type = typeOfMode(*value);
        if (!type) continue;
        const char*& slot = modes[size_t(*type)];
        if (!slot || std::strcmp(*value, SANE_VALUE_SCAN_MODE_LINEART) == 0) slot = *value;
    }
    return modes;
}

const char* const kAreaOptions[] = {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X,
                                    SANE_NAME_SCAN_BR_Y};

// The four corner options, when all are there to set.
std::optional<std::array<Option, 4>> areaOptions(SANE_Handle handle) {
    std::array<Option, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<Option> o = findOption(handle, kAreaOptions[i]);
        if (!o || !settable(*o) || !rangeOf(*o)) return std::nullopt;
        corners[i] = *o;
    }
    return corners;
}

// The whole page the corners move over, where the device measures it in
// millimetres (a few measure it in their own pixels).
QSizeF pageSize(const std::array<Option, 4>& corners) {
    for (const Option& corner : corners)
        if (corner.d->unit != SANE_UNIT_MM) return QSizeF();
    const auto extent = [&corners](size_t nearEdge, size_t farEdge) {
        return rangeOf(corners[farEdge])->second - rangeOf(corners[nearEdge])->first;
    };
    return QSizeF(extent(0, 2), extent(1, 3));
}

void setMode(SANE_Handle handle, const Option& o, const char* value) {
    if (!settable(o) || o.d->size <= 0) return;
    std::vector<char> text(size_t(o.d->size), '\0');
    std::strncpy(text.data(), value, text.size() - 1);
    sane_control_option(handle, o.index, SANE_ACTION_SET_VALUE, text.data(), nullptr);
}

}  // namespace

ScannerOptions readSaneOptions(SANE_Handle handle) {
    ScannerOptions options;
    if (const std::optional<Option> mode = findOption(handle, SANE_NAME_SCAN_MODE)) {
        const std::array<const char*, 3> modes = modesByType(*mode);
        const bool colour = modes[0], grey = modes[1], blackAndWhite = modes[2];
        options.types.clear();
        if (colour) options.types.push_back(PictureType::Colour);
        if (colour || grey) options.types.push_back(PictureType::Greyscale);
        if (colour || grey || blackAndWhite) options.types.push_back(PictureType::BlackAndWhite);
        if (options.types.empty()) options = ScannerOptions();  // modes of other names: all
    }
    if (const std::optional<Option> resolution = findOption(handle, SANE_NAME_SCAN_RESOLUTION)) {
        const double current = numberValue(handle, *resolution).value_or(0);
        if (resolution->d->constraint_type == SANE_CONSTRAINT_WORD_LIST && isNumber(*resolution)) {
            const SANE_Word* list = resolution->d->constraint.word_list;
            for (SANE_Word i = 1; i <= list[0]; ++i)
                options.resolutions.push_back(int(std::lround(fromWord(*resolution, list[i]))));
        } else if (const auto range = rangeOf(*resolution)) {
            const SANE_Word quant = resolution->d->constraint.range->quant;
            const int step = int(std::lround(fromWord(*resolution, quant)));
            options.resolutions =
                resolutionsInRange(int(std::ceil(range->first)), int(std::floor(range->second)),
                                   step, int(std::lround(current)));
        }
        options.defaultResolution = nearestResolution(options.resolutions, current);
    }
    if (const auto corners = areaOptions(handle)) {
        options.areaSelectable = true;
        options.pageSize = pageSize(*corners);
    }
    return options;
}

PictureType applySaneSettings(SANE_Handle handle, const ScanSettings& settings) {
    PictureType sent = settings.type;
    if (const std::optional<Option> mode = findOption(handle, SANE_NAME_SCAN_MODE)) {
        const std::array<const char*, 3> modes = modesByType(*mode);
        // Where the device has no mode of the type, the nearest richer one.
        for (int t = int(settings.type); t >= 0; --t) {
            if (!modes[size_t(t)]) continue;
            setMode(handle, *mode, modes[size_t(t)]);
            sent = PictureType(t);
            break;
        }
    } else {
        sent = PictureType::Colour;  // as it comes: turned into the type afterwards
    }
    // Options are looked up again after each change: a mode may switch others.
    if (const std::optional<Option> preview = findOption(handle, SANE_NAME_PREVIEW)) {
        SANE_Word on = settings.preview ? SANE_TRUE : SANE_FALSE;
        if (preview->d->type == SANE_TYPE_BOOL && settable(*preview))
            sane_control_option(handle, preview->index, SANE_ACTION_SET_VALUE, &on, nullptr);
    }
    if (settings.resolution > 0)
        if (const std::optional<Option> resolution = findOption(handle, SANE_NAME_SCAN_RESOLUTION))
            setNumber(handle, *resolution, settings.resolution);
    if (const auto corners = areaOptions(handle)) {
        const QRectF& a = settings.area;
        const double fractions[] = {a.left(), a.top(), a.right(), a.bottom()};
        // The far corner out of the way first, so the near one may move anywhere.
        for (size_t i : {2, 3}) setNumber(handle, (*corners)[i], rangeOf((*corners)[i])->second);
        for (size_t i : {0, 1, 2, 3}) {
            const auto [low, high] = *rangeOf((*corners)[i]);
            setNumber(handle, (*corners)[i],
                      low + std::clamp(fractions[i], 0.0, 1.0) * (high - low));
        }
    }
    return sent;
}
