// The application icon: a face-down tile behind a face-up one showing a single coin. The
// shapes are described once and written both as an SVG (the scalable icon) and painted with
// QPainter at each bitmap size, so the two never differ.

#include "outputs.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace zindle::assetgen {
namespace {

// The design space that every shape coordinate is in. MakeIcon scales it to the requested size,
// for example 48 / 256 = 0.1875, so a 4-unit stroke becomes 0.75 px. The SVG declares it as its
// width, height and viewBox.
constexpr double kCanvas = 256.0;

// One drawn shape, read in the same way by the SVG writer and by the painter. `kind` chooses
// between a rounded rectangle and a circle that fills `rect`.
struct IconShape {
    enum class Kind { RoundedRect, Circle } kind;
    QRectF rect;        // a circle's bounding square
    double radius;      // a rectangle's corners
    QColor top;         // the fill, a vertical gradient from top to bottom
    QColor bottom;
    QColor stroke;
    double strokeWidth;  // 0: no outline
    double rotation;     // degrees, clockwise about `pivot`
    QPointF pivot;
};

// The tiles' own colours (tiles.cpp), drawn large.
const QColor kBackTop(46, 139, 87);
const QColor kBackBottom(18, 92, 56);
const QColor kBackEdge(8, 56, 31);
const QColor kIvoryTop(255, 252, 240);
const QColor kIvoryBottom(236, 228, 204);
const QColor kIvoryEdge(150, 140, 110);
const QColor kRed(200, 30, 36);

// The shapes come back in paint order, back to front, and both outputs draw them in vector order.
// A later shape covers an earlier one, so the coin rings must stay after the tile faces.
std::vector<IconShape> Shapes() {
    using K = IconShape::Kind;
    const QPointF back(164, 104);
    const QPointF front(104, 140);
    // Fully transparent. It is only the circles' stroke colour, and their strokeWidth of 0 means
    // it is never drawn.
    const QColor none(0, 0, 0, 0);
    // Every coin ring is centred on `front` with rotation 0 and equal top and bottom colours, so
    // it is a flat fill with no outline and no transform. For example, r = 46 gives the square
    // (58, 94, 92, 92).
    auto circle = [&](double r, const QColor& c) {
        return IconShape{K::Circle, QRectF(front.x() - r, front.y() - r, 2 * r, 2 * r), 0, c, c, none, 0, 0, front};
    };
    return {
        // The face-down tile, leaning right.
        {K::RoundedRect, QRectF(104, 20, 120, 168), 18, kBackTop, kBackBottom, kBackEdge, 4, 10, back},
        // The face-up tile: its green backing shows below the ivory face.
        {K::RoundedRect, QRectF(40, 68, 128, 172), 20, kBackTop, kBackBottom, kBackEdge, 4, -6, front},
        {K::RoundedRect, QRectF(40, 56, 128, 168), 20, kIvoryTop, kIvoryBottom, kIvoryEdge, 4, -6, front},
        // One coin on the face, as the dots suit draws it.
        circle(46, kRed),
        circle(33, kIvoryTop),
        circle(23, kRed),
        circle(7, QColor(255, 255, 255, 190)),
    };
}

// Rounds to two decimals before %g. So 256 prints as "256", 6.5 as "6.5", and an alpha of 190/255
// ≈ 0.745 as "0.75".
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 100.0) / 100.0);
    return buf;
}

// Only the colour channels; transparency goes out separately through Opacity. The 7 characters of
// "#rrggbb" plus the terminator fit in 8.
std::string Hex(const QColor& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red(), c.green(), c.blue());
    return buf;
}

// Opaque colours get no attribute at all. The coin highlight, with alpha 190, gets
// fill-opacity="0.75". The leading space separates it from the attribute before it.
std::string Opacity(const char* attribute, const QColor& c) {
    return c.alpha() == 255 ? std::string() : std::string(" ") + attribute + "=\"" + Number(c.alphaF()) + "\"";
}

}  // namespace

std::string MakeIconSvg() {
    const auto shapes = Shapes();
    std::string defs;
    std::string body;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const IconShape& s = shapes[i];
        std::string fill;
        // Equal colours mean a flat fill (the four coin rings). Only the three tiles get a
        // gradient, with ids g0, g1 and g2 taken from their index.
        if (s.top == s.bottom) {
            fill = "fill=\"" + Hex(s.top) + "\"" + Opacity("fill-opacity", s.top);
        } else {
            const std::string id = "g" + std::to_string(i);
            // These coordinates are fractions of each shape's own box, so the gradient runs from
            // its top to its bottom. This matches the QLinearGradient that MakeIcon builds from
            // rect's top-left to bottom-left.
            defs += "    <linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
                    "      <stop offset=\"0\" stop-color=\"" + Hex(s.top) + "\"" + Opacity("stop-opacity", s.top) + "/>\n"
                    "      <stop offset=\"1\" stop-color=\"" + Hex(s.bottom) + "\"" + Opacity("stop-opacity", s.bottom) + "/>\n"
                    "    </linearGradient>\n";
            fill = "fill=\"url(#" + id + ")\"";
        }
        std::string stroke;
        if (s.strokeWidth > 0) stroke = " stroke=\"" + Hex(s.stroke) + "\" stroke-width=\"" + Number(s.strokeWidth) + "\"";
        std::string transform;
        // Unrotated shapes get no transform. The face-down tile, for example, gets rotate(10 164
        // 104), which turns it clockwise on screen about its pivot.
        if (s.rotation != 0) {
            transform = " transform=\"rotate(" + Number(s.rotation) + " " + Number(s.pivot.x()) + " " +
                        Number(s.pivot.y()) + ")\"";
        }
        // A circle's rect is square, so half its width is the radius.
        if (s.kind == IconShape::Kind::Circle) {
            body += "  <circle cx=\"" + Number(s.rect.center().x()) + "\" cy=\"" + Number(s.rect.center().y()) +
                    "\" r=\"" + Number(s.rect.width() / 2) + "\" " + fill + stroke + transform + "/>\n";
        } else {
            body += "  <rect x=\"" + Number(s.rect.x()) + "\" y=\"" + Number(s.rect.y()) + "\" width=\"" +
                    Number(s.rect.width()) + "\" height=\"" + Number(s.rect.height()) + "\" rx=\"" + Number(s.radius) +
                    "\" " + fill + stroke + transform + "/>\n";
        }
    }
    const std::string size = Number(kCanvas);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size +
           "\" viewBox=\"0 0 " + size + " " + size + "\">\n  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}

QImage MakeIcon(int pixels) {
    QImage image = Canvas(1.0, pixels, pixels);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(pixels / kCanvas, pixels / kCanvas);
    for (const IconShape& s : Shapes()) {
        // save and restore keep one shape's rotation from carrying over into the next.
        p.save();
        // Moving the pivot to the origin, rotating, then moving back turns the shape about its
        // pivot. This matches SVG's rotate(angle cx cy).
        p.translate(s.pivot);
        p.rotate(s.rotation);
        p.translate(-s.pivot);
        // Flat shapes also get a gradient, but with two equal stops, so it paints a single colour.
        QLinearGradient fill(s.rect.topLeft(), s.rect.bottomLeft());
        fill.setColorAt(0, s.top);
        fill.setColorAt(1, s.bottom);
        p.setBrush(fill);
        p.setPen(s.strokeWidth > 0 ? QPen(s.stroke, s.strokeWidth) : QPen(Qt::NoPen));
        if (s.kind == IconShape::Kind::Circle) {
            p.drawEllipse(s.rect);
        } else {
            // The same radius on both axes, like an SVG rect whose ry defaults to its rx.
            p.drawRoundedRect(s.rect, s.radius, s.radius);
        }
        p.restore();
    }
    p.end();
    // Returned as ARGB32 whatever format the canvas was painted in.
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace zindle::assetgen
