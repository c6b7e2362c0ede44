// The animations the GIF player shows on the table: the call results (142-145, a man's
// and a woman's look each), the pass (156), the deal (149) and the turn marker (147).
// All have transparent backgrounds and hard edges, since a GIF pixel is either shown or not.

#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace zindle::assetgen {
namespace {

using Draw = std::function<void(QPainter&, int frame, double t)>;

// Paints `frames` images of w by h logical pixels at the given pixel ratio. For each image it
// calls draw with the frame index and a t that runs evenly from 0 on the first frame to 1 on the
// last; with a single frame, t is 0. For example, 14 frames give t = i/13. loops is stored on the
// picture: the call results here pass -1 and the turn marker passes 0.
Picture Animate(double ratio, std::string name, int w, int h, int frames, int delayMs, int loops, const Draw& draw) {
    Picture picture;
    picture.name = std::move(name);
    picture.loops = loops;
    for (int i = 0; i < frames; ++i) {
        QImage image = Canvas(ratio, w, h);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            draw(p, i, frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0);
        }
        picture.frames.push_back(Frame{image, delayMs});
    }
    // The last frame stays a little longer, so the result can be read.
    if (loops != 0) picture.frames.back().delayMs = delayMs * 4;
    return picture;
}

// Quadratic ease-out: it starts fast and slows down. For example, t = 0.5 gives 0.75.
double EaseOut(double t) { return 1.0 - (1.0 - t) * (1.0 - t); }

// Overshoots and settles: 0 -> about 1.1 -> 1.
double Bounce(double t) {
    // With u = t - 1, the result is 1 + 2.70158u³ + 1.70158u². At t = 0 this is 1 - 2.70158 +
    // 1.70158 = 0. It peaks near 1.1 at t ≈ 0.58 and returns to 1 at t = 1. The clamp holds any t
    // outside 0..1 at the end values.
    constexpr double kBack = 1.70158;
    const double u = std::clamp(t, 0.0, 1.0) - 1.0;
    return 1.0 + (kBack + 1.0) * u * u * u + kBack * u * u;
}

// The fixed seed makes every frame draw the same positions and phases, so the stars stay put and
// only pulse and spin. Their size swings between 3 and 7 with |sin(phase + 0.9·frame)|, and they
// turn 12 degrees per frame.
void Sparkles(QPainter& p, std::uint32_t seed, int count, const QRectF& area, int frame, const QColor& colour) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rng.Range(area.left(), area.right()), rng.Range(area.top(), area.bottom()));
        const double phase = rng.Unit() * 6.0;
        const double size = 3.0 + 4.0 * std::abs(std::sin(phase + frame * 0.9));
        p.setPen(QPen(colour.darker(200), 0.8));
        p.setBrush(colour);
        p.drawPath(StarPath(c, size, size * 0.4, frame * 12.0 + phase * 30.0));
    }
}

// Each ray is a four-cornered wedge between the radii inner and outer, filling half of its
// 360/count slot so that gaps alternate with rays. For example, 16 rays have 22.5 degree slots and
// 11.25 degree rays. rotation is in degrees, and even and odd rays take colours a and b.
void Rays(QPainter& p, const QPointF& c, double inner, double outer, int count, double rotation, const QColor& a,
          const QColor& b) {
    for (int i = 0; i < count; ++i) {
        const double a0 = (rotation + i * 360.0 / count) * std::numbers::pi / 180.0;
        const double a1 = a0 + (360.0 / count) * 0.5 * std::numbers::pi / 180.0;
        QPainterPath ray;
        ray.moveTo(c.x() + inner * std::cos(a0), c.y() + inner * std::sin(a0));
        ray.lineTo(c.x() + outer * std::cos(a0), c.y() + outer * std::sin(a0));
        ray.lineTo(c.x() + outer * std::cos(a1), c.y() + outer * std::sin(a1));
        ray.lineTo(c.x() + inner * std::cos(a1), c.y() + inner * std::sin(a1));
        ray.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 == 0 ? a : b);
        p.drawPath(ray);
    }
}

void ScaledText(QPainter& p, const QPointF& centre, double scale, double angle, const QString& text, double px,
                const QColor& top, const QColor& bottom, const QColor& outline, double outlineWidth) {
    // Skips scales near zero, such as Bounce at t = 0, where the text would shrink to nothing.
    if (scale <= 0.01) return;
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.scale(scale, scale);
    // The text is centred in a box around the origin, so after the translate, rotate and scale it
    // lands centred on `centre`. TextPath centres each line by its advance width, so text wider
    // than the box stays centred as well.
    GradientText(p, QRectF(-200, -px, 400, 2 * px), Qt::AlignCenter, text, CjkFont(px, true), top, bottom, outline,
                 outlineWidth);
    p.restore();
}

// The point of the heart is 0.9s below c. Two mirrored cubics rise from it through the lobes and
// meet at the dip, 0.35s above c.
QPainterPath Heart(const QPointF& c, double s) {
    QPainterPath heart;
    heart.moveTo(c.x(), c.y() + s * 0.9);
    heart.cubicTo(c.x() - s * 1.3, c.y() + s * 0.1, c.x() - s * 0.9, c.y() - s * 0.95, c.x(), c.y() - s * 0.35);
    heart.cubicTo(c.x() + s * 0.9, c.y() - s * 0.95, c.x() + s * 1.3, c.y() + s * 0.1, c.x(), c.y() + s * 0.9);
    heart.closeSubpath();
    return heart;
}

// ---- right call ----------------------------------------------------------------------

Picture RightMan(double ratio) {
    return Animate(ratio, "right call (man)", 256, 199, 14, 90, -1, [](QPainter& p, int frame, double t) {
        const QPointF c(128, 92);
        // The rays and disc reach full size at t = 0.4, where t·2.5 reaches 1, and stay at full
        // size after that.
        const double grow = EaseOut(std::min(1.0, t * 2.5));
        Rays(p, c, 30 * grow, 95 * grow, 16, frame * 7.5, QColor(255, 214, 60), QColor(255, 150, 30));
        p.setPen(QPen(QColor(150, 70, 0), 2.0));
        p.setBrush(QColor(255, 236, 120));
        p.drawEllipse(c, 46 * grow, 46 * grow);
        // Each picture uses its own fixed seed, so each has a different sparkle layout that
        // repeats identically in every frame.
        Sparkles(p, 144, 12, QRectF(10, 8, 236, 180), frame, QColor(255, 255, 200));
        // The headline pops in over the first half of the animation and overshoots to about 1.1
        // before settling.
        const double s = Bounce(std::min(1.0, t * 2.0));
        ScaledText(p, c, s, -6, QStringLiteral("猜中"), 52, QColor(255, 80, 60), QColor(190, 10, 10),
                   QColor(255, 255, 240), 3.0);
        if (t > 0.35) {
            // The caption appears after t = 0.35 and reaches full size a third of the run later,
            // at about t = 0.68.
            ScaledText(p, QPointF(128, 170), EaseOut(std::min(1.0, (t - 0.35) * 3)), 0, QStringLiteral("好眼力！"), 24,
                       QColor(255, 255, 255), QColor(255, 220, 120), QColor(30, 50, 120), 2.2);
        }
    });
}

Picture RightWoman(double ratio) {
    return Animate(ratio, "right call (woman)", 151, 151, 12, 90, -1, [](QPainter& p, int frame, double t) {
        const QPointF c(75.5, 70);
        const double grow = EaseOut(std::min(1.0, t * 2.5));
        // Petals turning around a heart.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(c);
            // The eight petals sit 45 degrees apart, and the ring turns 9 degrees per frame.
            p.rotate(frame * 9.0 + i * 45.0);
            p.setPen(QPen(QColor(170, 30, 90), 1.2));
            p.setBrush(i % 2 == 0 ? QColor(255, 150, 190) : QColor(255, 200, 220));
            p.drawEllipse(QPointF(0, -44 * grow), 12 * grow, 18 * grow);
            p.restore();
        }
        p.setPen(QPen(QColor(150, 0, 50), 2.0));
        p.setBrush(QColor(240, 50, 110));
        p.drawPath(Heart(c, 36 * grow));
        Sparkles(p, 143, 8, QRectF(8, 8, 135, 135), frame, QColor(255, 250, 200));
        const double s = Bounce(std::min(1.0, t * 2.0));
        ScaledText(p, QPointF(c.x(), c.y() - 2), s, 0, QStringLiteral("猜中"), 34, QColor(255, 255, 255),
                   QColor(255, 230, 150), QColor(150, 0, 60), 2.4);
        if (t > 0.35) {
            ScaledText(p, QPointF(75.5, 134), EaseOut(std::min(1.0, (t - 0.35) * 3)), 0, QStringLiteral("真棒！"), 18,
                       QColor(255, 255, 255), QColor(255, 200, 230), QColor(150, 0, 60), 1.8);
        }
    });
}

// ---- wrong call -------------------------------------------------------------------------

Picture WrongMan(double ratio) {
    return Animate(ratio, "wrong call (man)", 246, 187, 12, 90, -1, [](QPainter& p, int frame, double t) {
        // A cross stamps down, shakes, and the words follow.
        const double stamp = std::min(1.0, t * 3.0);
        // The cross shrinks from 1.7 times its size to 1 over the first third of the run, which
        // reads as stamping down.
        const double scale = 1.7 - 0.7 * EaseOut(stamp);
        // The cross shakes only while t is between 0.33 and 0.7 and is still outside that window.
        const double shake = (t > 0.33 && t < 0.7) ? std::sin(frame * 2.6) * 6.0 : 0.0;
        p.save();
        p.translate(123 + shake, 78);
        p.scale(scale, scale);
        p.rotate(-8);
        QPen dark(QColor(80, 0, 0), 26, Qt::SolidLine, Qt::RoundCap);
        QPen red(QColor(225, 30, 30), 19, Qt::SolidLine, Qt::RoundCap);
        // The wide dark pen goes first and the narrower red pen over it, which leaves a dark rim
        // round each bar.
        for (const QPen& pen : {dark, red}) {
            p.setPen(pen);
            p.drawLine(QPointF(-44, -44), QPointF(44, 44));
            p.drawLine(QPointF(44, -44), QPointF(-44, 44));
        }
        // A light streak along the upper-left arm acts as a highlight.
        p.setPen(QPen(QColor(255, 140, 120), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(-40, -42), QPointF(-8, -10));
        p.restore();
        if (t > 0.3) {
            // The caption moves half as far as the cross, so it trails the shake.
            ScaledText(p, QPointF(123 - shake * 0.5, 160), EaseOut(std::min(1.0, (t - 0.3) * 3)), 0,
                       QStringLiteral("猜错了"), 34, QColor(220, 235, 255), QColor(120, 160, 230), QColor(20, 30, 70),
                       2.6);
        }
    });
}

Picture WrongWoman(double ratio) {
    return Animate(ratio, "wrong call (woman)", 165, 148, 12, 90, -1, [](QPainter& p, int frame, double t) {
        // A heart cracks and its halves fall apart; a tear rolls down.
        const QPointF c(82.5, 62);
        // The halves stay together until t = 0.25, then ease apart to 14 px by t = 0.75.
        const double split = t < 0.25 ? 0.0 : EaseOut(std::min(1.0, (t - 0.25) * 2.0)) * 14.0;
        QPainterPath heart = Heart(c, 40);
        QPainterPath crack;
        crack.moveTo(c.x(), c.y() - 50);
        crack.lineTo(c.x() - 6, c.y() - 14);
        crack.lineTo(c.x() + 5, c.y() + 2);
        crack.lineTo(c.x() - 4, c.y() + 20);
        crack.lineTo(c.x(), c.y() + 60);
        // The zig-zag crack is closed off 100 px to the left, beyond the heart's left edge.
        // Intersecting with that region gives the left half and subtracting it gives the right
        // half, so the two halves meet exactly along the crack.
        QPainterPath leftHalf = crack;
        leftHalf.lineTo(c.x() - 100, c.y() + 60);
        leftHalf.lineTo(c.x() - 100, c.y() - 50);
        leftHalf.closeSubpath();
        const QPainterPath left = heart.intersected(leftHalf);
        const QPainterPath right = heart.subtracted(leftHalf);
        p.setPen(QPen(QColor(110, 0, 40), 2.0));
        p.setBrush(QColor(230, 70, 120));
        p.save();
        p.translate(-split, split * 0.4);
        p.rotate(-split * 0.5);
        p.drawPath(left);
        p.restore();
        p.save();
        p.translate(split, split * 0.4);
        p.rotate(split * 0.5);
        p.drawPath(right);
        p.restore();
        if (t > 0.4) {
            // drop runs from 0 to 1 over the remaining 60% of the animation, moving the tear 30 px
            // down.
            const double drop = (t - 0.4) / 0.6;
            p.setPen(QPen(QColor(20, 80, 160), 1.2));
            p.setBrush(QColor(120, 190, 255));
            const QPointF d(c.x() + 30, c.y() - 10 + drop * 30);
            QPainterPath tear;
            tear.moveTo(d.x(), d.y() - 9);
            tear.quadTo(d.x() + 7, d.y() + 2, d.x(), d.y() + 5);
            tear.quadTo(d.x() - 7, d.y() + 2, d.x(), d.y() - 9);
            p.drawPath(tear);
            ScaledText(p, QPointF(82.5, 128), EaseOut(std::min(1.0, (t - 0.4) * 3)), std::sin(frame * 1.3) * 3,
                       QStringLiteral("猜错啦"), 26, QColor(255, 255, 255), QColor(255, 200, 220), QColor(120, 0, 50), 2.2);
        }
    });
}

// ---- pass ---------------------------------------------------------------------------------

Picture Pass(double ratio) {
    return Animate(ratio, "pass", 173, 82, 8, 120, -1, [](QPainter& p, int frame, double t) {
        // The bob's period of 8 frames matches the frame count, so the loop repeats without a
        // jump.
        const double bob = std::sin(frame * std::numbers::pi / 4.0) * 3.0;
        // A cloud-shaped speech balloon.
        QPainterPath cloud;
        const double cx = 86.5, cy = 38 + bob;
        cloud.addEllipse(QPointF(cx - 40, cy + 4), 24, 20);
        cloud.addEllipse(QPointF(cx - 12, cy - 8), 28, 24);
        cloud.addEllipse(QPointF(cx + 22, cy - 4), 26, 22);
        cloud.addEllipse(QPointF(cx + 46, cy + 6), 20, 17);
        cloud.addRoundedRect(QRectF(cx - 58, cy, 120, 26), 12, 12);
        // The overlapping ellipses and rectangle become one outline, so the pen draws only the
        // outer edge of the cloud and not the seams between the lobes.
        cloud = Merged(cloud);
        p.setPen(QPen(QColor(60, 70, 90), 2.0));
        p.setBrush(QColor(245, 248, 255));
        p.drawPath(cloud);
        ScaledText(p, QPointF(cx - 6, cy + 6), 1.0, std::sin(frame * 0.8) * 4, QStringLiteral("不猜"), 30,
                   QColor(90, 100, 130), QColor(50, 60, 90), QColor(255, 255, 255), 1.5);
        // Little "z"s drifting up to the right.
        for (int i = 0; i < 2; ++i) {
            // The two z's run half a cycle apart, and fmod sends each one back to its start when
            // its phase passes 1.
            const double phase = std::fmod(t + i * 0.5, 1.0);
            const QFont font = CjkFont(11 + i * 3, true);
            OutlinedText(p, QRectF(cx + 38 + phase * 14, 14 - phase * 12 + i * 4, 30, 20), Qt::AlignLeft,
                         QStringLiteral("z"), font, QColor(80, 110, 170), QColor(255, 255, 255), 1.2);
        }
    });
}

// ---- the deal -------------------------------------------------------------------------------

void SmallTile(QPainter& p, const QPointF& topLeft, double angle, bool back) {
    p.save();
    // Rotation happens about the tile's centre, which lies (13, 19) from topLeft.
    p.translate(topLeft + QPointF(13, 19));
    p.rotate(angle);
    const QRectF body(-13, -17, 26, 36);
    p.setPen(QPen(QColor(10, 60, 30), 1.2));
    p.setBrush(back ? QColor(240, 232, 210) : QColor(30, 120, 70));
    p.drawRoundedRect(body, 4, 4);
    // The face lies 2 px above the body's top and ends 4 px above its bottom, so the body shows
    // beneath it as the tile's thickness.
    const QRectF face(-13, -19, 26, 34);
    p.setBrush(back ? QColor(40, 140, 80) : QColor(255, 250, 236));
    p.setPen(QPen(back ? QColor(10, 70, 30) : QColor(150, 140, 110), 1.0));
    p.drawRoundedRect(face, 4, 4);
    if (back) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 210, 140));
        p.drawPath(StarPath(QPointF(0, -2), 7, 3));
    }
    p.restore();
}

Picture Deal(double ratio) {
    return Animate(ratio, "deal", 173, 82, 10, 100, -1, [](QPainter& p, int frame, double t) {
        // Three tiles drop in one after another, then the word lights up.
        for (int i = 0; i < 3; ++i) {
            // The tiles start 0.18 apart, and each takes 0.35 of t to land. For example, the third
            // tile starts at 0.36 and lands at 0.71.
            const double start = i * 0.18;
            const double k = std::clamp((t - start) / 0.35, 0.0, 1.0);
            if (k <= 0.0) continue;
            // Each tile falls from 30 px above its rest height of 24.
            const double y = 24 - (1.0 - EaseOut(k)) * 30;
            // The tilt starts 25 degrees past its resting angle of -6 + 6i and eases back to it.
            SmallTile(p, QPointF(8 + i * 30, y), (1.0 - k) * 25.0 - 6 + i * 6, true);
        }
        // The word fades in between t = 0.45 and t = 0.75, growing from 0.6 to 1 of its size.
        const double glow = std::clamp((t - 0.45) / 0.3, 0.0, 1.0);
        if (glow > 0.0) {
            ScaledText(p, QPointF(132, 42), 0.6 + 0.4 * EaseOut(glow), 0, QStringLiteral("抓牌"), 30,
                       QColor(255, 250, 190), QColor(255, 180, 40), QColor(90, 30, 0), 2.2);
        }
        Sparkles(p, 149, 4, QRectF(4, 4, 165, 74), frame, QColor(255, 250, 200));
    });
}

// ---- turn marker -----------------------------------------------------------------------------

Picture TurnMarker(double ratio) {
    // loops is 0, so the last frame keeps the normal 110 ms delay and the cycle stays even.
    return Animate(ratio, "turn marker", 316, 67, 8, 110, 0, [](QPainter& p, int frame, double) {
        // A pulsing gold rim round the seat's score plate with lights running along it.
        const QRectF rim(2.5, 2.5, 311, 62);
        // The pulse runs from 0 to 1 and back over 8 frames, the length of the animation.
        const double pulse = 0.5 + 0.5 * std::sin(frame * std::numbers::pi / 4.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(120, 60, 0), 5.0));
        p.drawRoundedRect(rim, 12, 12);
        // The wide dark stroke beneath leaves a brown edge round the narrower pulsing gold stroke.
        p.setPen(QPen(Mix(QColor(230, 160, 30), QColor(255, 250, 170), pulse), 3.0));
        p.drawRoundedRect(rim, 12, 12);
        QPainterPath path;
        path.addRoundedRect(rim, 12, 12);
        constexpr int kLights = 16;
        for (int i = 0; i < kLights; ++i) {
            // The 16 lights are spaced evenly along the rim. Each moves 1/8 of a spacing per
            // frame, so after 8 frames every light stands where its neighbour began and the loop
            // closes.
            const double at = std::fmod((i + frame / 8.0) / kLights, 1.0);
            const QPointF c = path.pointAtPercent(at);
            // One light in four is lit, and the lit set shifts by one each frame.
            const bool lit = i % 4 == frame % 4;
            p.setPen(QPen(QColor(100, 40, 0), 1.0));
            p.setBrush(lit ? QColor(255, 255, 210) : QColor(250, 190, 40));
            p.drawEllipse(c, lit ? 4.0 : 3.0, lit ? 4.0 : 3.0);
        }
        // A pointer at the left end nudging towards the plate.
        const double dx = (frame % 4) * 1.2;
        QPainterPath arrow;
        arrow.moveTo(4 + dx, 22);
        arrow.lineTo(13 + dx, 33.5);
        arrow.lineTo(4 + dx, 45);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(110, 30, 0), 1.2));
        p.setBrush(QColor(255, 120, 40));
        p.drawPath(arrow);
    });
}

}  // namespace

// Every animation is painted at the catalog's ratio, which AddAnimation requires of each frame.
// AddAnimation throws if an id is already taken, so each id here must be distinct.
void AddAnimations(Catalog& catalog) {
    const double ratio = catalog.Ratio();
    catalog.AddAnimation(142, WrongMan(ratio));
    catalog.AddAnimation(143, RightWoman(ratio));
    catalog.AddAnimation(144, RightMan(ratio));
    catalog.AddAnimation(145, WrongWoman(ratio));
    catalog.AddAnimation(147, TurnMarker(ratio));
    catalog.AddAnimation(149, Deal(ratio));
    catalog.AddAnimation(156, Pass(ratio));
}

}  // namespace zindle::assetgen
