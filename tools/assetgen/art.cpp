/*
 * Holds the shared painting helpers of the asset generator and the Catalog that keeps finished
 * pictures by numeric id. Pictures are painted on Canvas images at the catalog's pixel ratio.
 * Catalog::Add and AddAnimation then check each frame's ratio and size and convert it with Finish
 * before storing it. Rng gives a repeatable xorshift sequence, so speckle and sparkle patterns
 * come out the same on every run. Text is drawn as an outlined path filled with a vertical
 * gradient, laid out by TextPath. Mix, StarPath, Merged, Panel and Bevel are small colour and
 * shape building blocks.
 */
#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zindle::assetgen {

// A still picture becomes a one-frame animation with delay 0, so the ratio check and the
// duplicate-id check in AddAnimation apply to it as well.
void Catalog::Add(int id, std::string name, QImage image) {
    if (image.devicePixelRatio() != ratio_) {
        throw std::logic_error("picture " + std::to_string(id) + " is painted at another pixel ratio");
    }
    Picture picture;
    picture.name = std::move(name);
    picture.frames.push_back(Frame{Finish(image), 0});
    AddAnimation(id, std::move(picture));
}

void Catalog::AddAnimation(int id, Picture picture) {
    // The first frame's size is the reference; every frame must match both that size and the
    // catalog's ratio.
    if (picture.frames.empty()) throw std::logic_error("picture " + std::to_string(id) + " has no frame");
    const QSize size = picture.frames.front().image.size();
    for (auto& frame : picture.frames) {
        if (frame.image.devicePixelRatio() != ratio_) {
            throw std::logic_error("picture " + std::to_string(id) + " is painted at another pixel ratio");
        }
        if (frame.image.size() != size) {
            throw std::logic_error("picture " + std::to_string(id) + " has frames of different sizes");
        }
        frame.image = Finish(frame.image);
    }
    // emplace leaves the map unchanged when the id already exists, and the picture is then refused
    // with an exception.
    if (!pictures_.emplace(id, std::move(picture)).second) {
        throw std::logic_error("picture " + std::to_string(id) + " is drawn twice");
    }
}

// A state of zero would stay zero forever under these shifts, so the seed must be nonzero.
std::uint32_t Rng::Next() {
    // xorshift32: tiny, fast and the same everywhere.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// The top 24 bits of Next are divided by 2^24, giving a value from 0 up to but never reaching 1.
double Rng::Unit() { return static_cast<double>(Next() >> 8) / static_cast<double>(1u << 24); }

// Because Unit is below 1, Range can return lo but never exactly hi.
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

QImage Canvas(double ratio, int width, int height, QColor fill) {
    // The device size is the logical size times the ratio, rounded. For example, 173x82 at ratio
    // 1.5 gives 260x123.
    QImage image(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    // With the pixel ratio set, painters draw in logical coordinates and the ratio scales them to
    // device pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

// Canvas paints in premultiplied form; stored frames are straight, non-premultiplied ARGB32.
QImage Finish(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

QFont CjkFont(double pixelSize, bool bold) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // The pixel size is rounded and never drops below 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

QPainterPath TextPath(const QRectF& box, int flags, const QString& text, const QFont& font) {
    // Lay the text out the way drawText would, then take its outline for stroking.
    QPainterPath path;
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double lineHeight = metrics.height();
    const double total = lineHeight * static_cast<double>(lines.size());
    double y = box.top();
    // AlignVCenter centres the whole block of lines and AlignBottom puts it at the bottom; with
    // neither flag the block starts at the top.
    if (flags & Qt::AlignVCenter) y = box.center().y() - total / 2.0;
    if (flags & Qt::AlignBottom) y = box.bottom() - total;
    for (const QString& line : lines) {
        const double w = metrics.horizontalAdvance(line);
        double x = box.left();
        if (flags & Qt::AlignHCenter) x = box.center().x() - w / 2.0;
        if (flags & Qt::AlignRight) x = box.right() - w;
        // addText places the baseline at the given point, so the ascent is added to y to put the
        // top of the line at y.
        path.addText(QPointF(x, y + metrics.ascent()), font, line);
        y += lineHeight;
    }
    return path;
}

}  // namespace

void OutlinedText(QPainter& p, const QRectF& box, int flags, const QString& text, const QFont& font,
                  const QColor& fill, const QColor& outline, double outlineWidth) {
    GradientText(p, box, flags, text, font, fill, fill, outline, outlineWidth);
}

void GradientText(QPainter& p, const QRectF& box, int flags, const QString& text, const QFont& font,
                  const QColor& top, const QColor& bottom, const QColor& outline, double outlineWidth) {
    const QPainterPath path = TextPath(box, flags, text, font);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (outlineWidth > 0.0) {
        // The pen is twice outlineWidth because half of the stroke falls inside the glyphs and is
        // covered by the fill drawn next. That leaves outlineWidth showing outside.
        QPen pen(outline, outlineWidth * 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    const QRectF bounds = path.boundingRect();
    // The gradient spans the text's own bounds, so the top colour meets the tops of the glyphs
    // whatever the size of the box.
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    p.fillPath(path, gradient);
    p.restore();
}

void Panel(QPainter& p, const QRectF& r, double radius, const QColor& top, const QColor& bottom,
           const QColor& border, double borderWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double half = borderWidth / 2.0;
    // The rectangle is inset by half the border width so the stroke stays within r.
    const QRectF inner = r.adjusted(half, half, -half, -half);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    p.setBrush(gradient);
    p.setPen(QPen(border, borderWidth));
    p.drawRoundedRect(inner, radius, radius);
    // A thin light rim just inside the top edge gives the panel some relief.
    p.setBrush(Qt::NoBrush);
    QColor rim = Mix(top, QColor(255, 255, 255), 0.45);
    rim.setAlpha(170);
    p.setPen(QPen(rim, 1.0));
    // The rim sits one border width inside the border and is clipped to the top half. It is drawn
    // only when there is room for it.
    const QRectF rimRect = inner.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    if (rimRect.width() > 2 && rimRect.height() > 2) {
        QPainterPath clip;
        clip.addRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.5));
        p.setClipPath(clip);
        p.drawRoundedRect(rimRect, std::max(0.0, radius - borderWidth), std::max(0.0, radius - borderWidth));
    }
    p.restore();
}

void Bevel(QPainter& p, const QRectF& r, double width, const QColor& light, const QColor& dark) {
    p.save();
    // Antialiasing is off so the bevel edges stay hard.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    // The light frame covers the top and left edges and the dark frame the bottom and right. They
    // meet at the top-right and bottom-left corners along diagonal cuts.
    QPainterPath topLeft;
    topLeft.moveTo(r.topLeft());
    topLeft.lineTo(r.topRight());
    topLeft.lineTo(r.right() - width, r.top() + width);
    topLeft.lineTo(r.left() + width, r.top() + width);
    topLeft.lineTo(r.left() + width, r.bottom() - width);
    topLeft.lineTo(r.bottomLeft());
    topLeft.closeSubpath();
    QPainterPath bottomRight;
    bottomRight.moveTo(r.bottomRight());
    bottomRight.lineTo(r.bottomLeft());
    bottomRight.lineTo(r.left() + width, r.bottom() - width);
    bottomRight.lineTo(r.right() - width, r.bottom() - width);
    bottomRight.lineTo(r.right() - width, r.top() + width);
    bottomRight.lineTo(r.topRight());
    bottomRight.closeSubpath();
    p.fillPath(topLeft, light);
    p.fillPath(bottomRight, dark);
    p.restore();
}

void Speckle(QImage& image, const QRect& area, std::uint32_t seed, int strength) {
    Rng rng(seed);
    const double ratio = image.devicePixelRatio();
    // area is in logical units and is scaled to device pixels, then clipped to the image.
    const QRect pixels(static_cast<int>(std::lround(area.left() * ratio)), static_cast<int>(std::lround(area.top() * ratio)),
                       static_cast<int>(std::lround(area.width() * ratio)),
                       static_cast<int>(std::lround(area.height() * ratio)));
    const QRect clipped = pixels.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // d is drawn before the transparency check, so each pixel uses up one number and the
            // pattern does not depend on which pixels are transparent. For example, strength 3
            // takes values modulo 7, giving -3..3.
            const int d = static_cast<int>(rng.Next() % static_cast<std::uint32_t>(2 * strength + 1)) - strength;
            const QRgb c = line[x];
            const int a = qAlpha(c);
            if (a == 0) continue;
            // Premultiplied pixels: keep each channel within the alpha.
            auto shift = [a, d](int v) { return std::clamp(v + d, 0, a); };
            // For example, with a = 128, a red of 126 shifted by 5 is capped at 128.
            line[x] = qRgba(shift(qRed(c)), shift(qGreen(c)), shift(qBlue(c)), a);
        }
    }
}

QPainterPath StarPath(const QPointF& centre, double outer, double inner, double rotationDeg) {
    QPainterPath path;
    // Ten points 36 degrees apart alternate between the outer and inner radius, which makes a
    // five-pointed star. At rotation 0 the first outer point lies along +x.
    for (int i = 0; i < 10; ++i) {
        const double angle = (rotationDeg + 36.0 * i) * std::numbers::pi / 180.0;
        const double radius = (i % 2 == 0) ? outer : inner;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    auto lerp = [t](int x, int y) {
        // Each channel, alpha included, is interpolated separately: t = 0 gives a and t = 1 gives
        // b. For example, a red of 200 mixed towards 255 at 0.45 gives 225.
        return static_cast<int>(std::lround(static_cast<double>(x) + (static_cast<double>(y) - x) * t));
    };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QPainterPath Merged(QPainterPath path) {
    // With the winding fill rule, overlapping shapes count as inside, so simplified() returns the
    // outline of their union.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

}  // namespace zindle::assetgen
