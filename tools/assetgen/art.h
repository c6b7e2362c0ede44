#pragma once
// Shared pieces of the artwork generator: the picture catalogue and small painting helpers.
// Every picture is painted by code on a QImage; nothing is loaded from outside.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QPainter;

namespace zindle::assetgen {

struct Frame {
    QImage image;     // ARGB32; alpha below 128 becomes transparent in the GIF
    int delayMs = 0;  // 0 for a still picture
};

struct Picture {
    std::string name;  // what the picture is, for the contact sheet
    std::vector<Frame> frames;
    int loops = -1;  // -1 no loop extension, 0 loops forever
};

// Pictures by resource id, all painted at one pixel ratio: 1 for the designed pictures,
// 2 for the set a screen with twice as many pixels per designed pixel shows.
class Catalog {
public:
    explicit Catalog(double ratio = 1.0) : ratio_(ratio) {}
    double Ratio() const { return ratio_; }
    // A second picture for an id is a fault of the generator, not something to paper over;
    // so is a picture painted at another ratio than the catalogue's.
    void Add(int id, std::string name, QImage image);
    void AddAnimation(int id, Picture picture);
    const std::map<int, Picture>& All() const { return pictures_; }

private:
    double ratio_;
    std::map<int, Picture> pictures_;
};

void AddTiles(Catalog& catalog);
void AddPortraits(Catalog& catalog);
void AddControls(Catalog& catalog);
void AddAnimations(Catalog& catalog);
void AddTable(Catalog& catalog);
void AddWindows(Catalog& catalog);

// Fixed-seed generator for textures and sparkles: the same numbers on every run.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    std::uint32_t Next();
    double Unit();                       // [0, 1)
    double Range(double lo, double hi);  // [lo, hi)

private:
    std::uint32_t state_;
};

// A transparent (or filled) canvas ready for painting, `width` x `height` designed pixels
// at `ratio` pixels each way per designed pixel: a painter on it draws in designed pixels.
QImage Canvas(double ratio, int width, int height, QColor fill = QColor(0, 0, 0, 0));
// Converts a finished painting to what the encoder takes: non-premultiplied ARGB32.
QImage Finish(const QImage& image);

// The CJK face of every label; pixel sizes keep text the same on every screen.
QFont CjkFont(double pixelSize, bool bold = false);

// Text with a solid outline, readable on any background.
void OutlinedText(QPainter& p, const QRectF& box, int flags, const QString& text, const QFont& font,
                  const QColor& fill, const QColor& outline, double outlineWidth);
// Text filled with a vertical gradient from `top` to `bottom`, with an outline.
void GradientText(QPainter& p, const QRectF& box, int flags, const QString& text, const QFont& font,
                  const QColor& top, const QColor& bottom, const QColor& outline, double outlineWidth);

// A rounded panel with a vertical gradient, a light top rim and a dark border.
void Panel(QPainter& p, const QRectF& r, double radius, const QColor& top, const QColor& bottom,
           const QColor& border, double borderWidth = 1.5);
// A beveled frame of `width` pixels inside `r`, light on the top left, dark below.
void Bevel(QPainter& p, const QRectF& r, double width, const QColor& light, const QColor& dark);

// Fine speckle over a rectangle (in designed pixels), for felt and wood: one grain per
// pixel of the image, whatever its ratio.
void Speckle(QImage& image, const QRect& area, std::uint32_t seed, int strength);

// Five-pointed star path.
QPainterPath StarPath(const QPointF& centre, double outer, double inner, double rotationDeg = -90.0);

QColor Mix(const QColor& a, const QColor& b, double t);

// One outline for a path built from overlapping shapes (no holes where they overlap).
QPainterPath Merged(QPainterPath path);

}  // namespace zindle::assetgen
