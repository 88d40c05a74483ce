#pragma once

#include <string>

namespace tarnvale::testing {

// Report texts worked out apart from the code, shared by the unit and the
// end-to-end report tests.
inline const std::string kReportLegend =
    "                   (Translucent=0x10, Luminous=0x40, Base1ClipMap=0x4,\n"
    "                    Additive=0x10000, Diffuse=0x20)\n";

inline const std::string kNoSuggestion = "(none \xE2\x80\x94 heuristic confident or already covered by overrides)";

// The whole report of Surface 0x08000001: one opaque mid-grey pixel, flag word 0x1.
inline const std::string kSolidGreyReport =
    "Surface DID:       0x08000001\n"
    "Category (heuristic): Metal\n"
    "Solid:             true\n"
    "Dimensions:        1x1\n"
    "surface_type:      0x1\n" +
    kReportLegend +
    "--- SurfaceStats ---\n"
    "Mean RGB:          (0.5020, 0.5020, 0.5020)\n"
    "Std dev:           (0.0000, 0.0000, 0.0000)\n"
    "Luminance:         0.5020\n"
    "Variance (lum):    0.000000\n"
    "Dominant hue:      0.0\xC2\xB0\n"
    "Saturation:        0.0000\n"
    "--- Suggested override ---\n" +
    kNoSuggestion + "\n";

}  // namespace tarnvale::testing
