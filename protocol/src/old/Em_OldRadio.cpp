/*
 * Converts between a radio's frequency in MHz and the codes the old protocol carries for it.
 * Radio_ApplyBand sets the band limits, the channel spacing in kHz and the step in MHz from
 * radioType, and every other function reads those fields, so it must run again whenever radioType
 * changes. Radio_FromCode1 and Radio_FromCode2 turn one or two received bytes into a frequency,
 * store it in the record and return it. Radio_ToCode snaps and clamps a requested frequency, packs
 * it into two bytes and picks the set command for the radio type.
 */
#include "Em_OldRadio.h"

#include <cmath>
#include <cstdlib>

#include "Em_OldAtItems.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// Keeps v inside the band that Radio_ApplyBand set for the record.
double Clamp(const Em_OldRadioRecord& r, double v) {
    if (v < r.lowerLimit) {
        return r.lowerLimit;
    }
    if (v > r.upperLimit) {
        return r.upperLimit;
    }
    return v;
}

// Not clamped into the band: a radio reporting a frequency past its band is shown as it is,
// so the page can refuse it rather than send the band's edge back as if it had been read.
double OnGrid(const Em_OldRadioRecord& r, double v) {
    // v is in MHz and spacing is in kHz, and the value is rounded down to a channel: with spacing
    // 12.5, 450.03 gives 450030 / 12.5 = 36002.4, floored to 36002, which is 450.025 MHz.
    return std::floor(v * 1000.0 / r.spacing) * r.spacing * 0.001;
}

// These are the types Radio_ApplyBand gives a band; for any other type the decoders produce 0 and
// the encoder refuses.
bool KnownType(std::int32_t t) {
    return t >= 1 && t <= 10;
}

}  // namespace

// A type outside 1..10 takes the default case and keeps the band the record already had.
void Radio_ApplyBand(Em_OldRadioRecord& r) {
    // Spacing is in kHz and step in MHz, so each call sets the step to the spacing divided by
    // 1000.
    auto set = [&r](double lower, double upper, double spacing, double step) {
        r.lowerLimit = lower;
        r.upperLimit = upper;
        r.spacing = spacing;
        r.step = step;
    };
    switch (r.radioType) {
        case 1:
            set(455.0, 467.0, 50.0, 0.05);
            break;
        case 2:
            set(410.0, 430.0, 50.0, 0.05);
            break;
        case 3:
        case 6:
        case 10:
            set(450.0, 470.0, 12.5, 0.0125);
            break;
        case 4:
            set(410.0, 430.0, 12.5, 0.0125);
            break;
        case 5:
            set(430.0, 450.0, 12.5, 0.0125);
            break;
        case 7:
        case 9:
            set(455.0, 463.0, 25.0, 0.025);
            break;
        case 8:
            set(403.0, 473.0, 12.5, 0.0125);
            break;
        default:
            break;
    }
}

double Radio_FromCode1(Em_OldRadioRecord& r, std::uint8_t k) {
    double v = 0.0;
    const std::int32_t t = r.radioType;
    if (t == 1 || t == 2) {
        v = k * r.step + r.lowerLimit;
    } else if (t == 8) {
        v = std::floor(k * r.step * 1000.0 / r.altStep) * r.altStep * 0.001;
    } else if (KnownType(t)) {
        v = k * r.step;
    }
    r.frequency = OnGrid(r, v);
    return r.frequency;
}

double Radio_FromCode2(Em_OldRadioRecord& r, std::uint8_t low, std::uint8_t high) {
    // Little-endian: low 0x10 and high 0x02 give code 0x0210.
    const unsigned code = static_cast<unsigned>(low) | (static_cast<unsigned>(high) << 8);
    const std::int32_t t = r.radioType;
    // For type 8 the code counts altStep-kHz units directly and skips the grid rounding of OnGrid.
    if (t == 8) {
        r.frequency = code * r.altStep * 0.001;
        return r.frequency;
    }
    double v = 0.0;
    if (t == 1 || t == 2) {
        // For types 1 and 2, bit 15 is a sign and the low 15 bits are the offset. Type 1 code
        // 0x8002 gives -2 × 0.05 + 455 = 454.9.
        const double magnitude = static_cast<double>(code & 0x7FFFu);
        v = ((code & 0x8000u) ? -magnitude : magnitude) * r.step + r.lowerLimit;
    } else if (KnownType(t)) {
        v = code * r.step;
    }
    r.frequency = OnGrid(r, v);
    return r.frequency;
}

// Returns false, and writes neither output, for an unknown type, a null output or a grid that is
// not positive.
bool Radio_ToCode(const Em_OldRadioRecord& r, double mhz, std::uint8_t code[2],
                  std::uint8_t* command) {
    const std::int32_t t = r.radioType;
    if (!KnownType(t) || code == nullptr || command == nullptr) {
        return false;
    }
    const double grid = (t == 8) ? r.altStep : r.spacing;
    if (!(grid > 0.0)) {
        return false;
    }
    // Adding 0.4 kHz before flooring absorbs floating error just under a channel: 450.0124 MHz
    // becomes (450012.4 + 0.4) / 12.5 = 36001.02, floored to 36001, which is 450.0125. The result
    // is then clamped into the band.
    const double v = Clamp(r, std::floor((mhz * 1000.0 + 0.4) / grid) * grid * 0.001);
    long value = 0;
    bool negative = false;
    if (t == 1 || t == 2) {
        // Counts 0.05 MHz steps from the lower edge: 457.0 on type 1 gives (457.0 − 455.0) × 20 =
        // 40. The small addend keeps a value like 39.9999999 from truncating to 39.
        value = static_cast<long>((v - r.lowerLimit) * 20.0 + 0.00001);
        negative = value < 0;
        *command = Old_Set<OldAt::FrequencyA>();
    } else {
        // Counts grid channels from zero: 450.0125 / 12.5 × 1000 = 36001.
        value = static_cast<long>(v / grid * 1000.0 + 0.00001);
        *command = Old_Set<OldAt::FrequencyB>();
    }
    const unsigned long magnitude = static_cast<unsigned long>(std::labs(value));
    // The magnitude goes out low byte first. Bit 7 of the high byte is the same sign bit that
    // Radio_FromCode2 reads.
    code[0] = static_cast<std::uint8_t>(magnitude % 256);
    code[1] = static_cast<std::uint8_t>(((magnitude / 256) & 0xFF) | (negative ? 0x80 : 0));
    return true;
}

}  // namespace BVParse
}  // namespace Brevan2011
