#pragma once
// Window geometry is designed in twips; quests give colours as 0x00BBGGRR integers.

#include <QColor>
#include <QWidget>
#include <QScreen>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "player/engine/screen.h"
#include "player/values/text.h"

namespace tavrin::ui {

// Twips and pixels at a logical resolution in dots per inch.
inline int TwipsToPixels(double twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}
inline double PixelsToTwips(double pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

struct Dpi {
    double x = 96.0;
    double y = 96.0;
};

// The real logical resolution of the screen a widget is on.
inline Dpi ScreenDpi(const QWidget* w) {
    const QScreen* s = w && w->screen() ? w->screen() : nullptr;
    if (!s) return {};
    return {s->logicalDotsPerInchX(), s->logicalDotsPerInchY()};
}

inline QColor ColourFromBgr(std::int32_t bgr) {
    const auto v = static_cast<std::uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}
inline std::int32_t BgrFromColour(const QColor& c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.red()) |
                                     (static_cast<std::uint32_t>(c.green()) << 8) |
                                     (static_cast<std::uint32_t>(c.blue()) << 16));
}

// Quest text is Windows-1251; widgets speak Unicode; file names are UTF-8 bytes.
inline QString FromQuest(std::string_view cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}
inline std::string ToQuest(const QString& s) { return Utf8ToCp1251(s.toStdString()); }
inline QString FromPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
inline std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

}  // namespace tavrin::ui
