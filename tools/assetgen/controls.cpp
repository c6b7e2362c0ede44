// Still pictures of the table's controls: the button bar at both scales (101-120,
// 381-398), the operation buttons (130-141), the seat score plates (146, 148), the award
// banners (150-155) and the dialog buttons and switches (161-168).

#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace zindle::assetgen {
namespace {

// Scale of the small button bar. A 60x30 button becomes lround(46.875) = 47 by lround(23.4375) =
// 23 designed pixels.
constexpr double kSmall = 0.78125;

// ---- button bar -----------------------------------------------------------------------

struct BarLabel {
    // UTF-8 label painted on the button.
    const char* text;
    // English word used in the picture's catalogue name.
    const char* what;
};

// Entries 2i and 2i + 1 of the bar's picture table: normal and hover.
const std::array<BarLabel, 10> kBar = {{
    {"发送", "send"},
    {"聊天", "chat"},
    {"开始", "start"},
    {"继续", "start again"},
    {"设置", "settings"},
    {"隐藏", "hide"},
    {"本局", "this hand"},
    {"战绩", "all hands"},
    {"规则", "rules"},
    {"退出", "exit"},
}};

// Lays the button out in its designed size, then scales the painter so that layout exactly fills
// the rounded `w` x `h` canvas. At scale 1 the factors are 1. The panel is inset by half a pixel
// so its border lands on pixel centres. Hover lightens the gradient, uses a gold border and gives
// the label a pale yellow fill.
QImage BarButton(double ratio, int designW, int designH, double scale, const QString& label, bool hover, bool warm) {
    const int w = static_cast<int>(std::lround(designW * scale));
    const int h = static_cast<int>(std::lround(designH * scale));
    QImage image = Canvas(ratio, w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The two factors can differ slightly after rounding: 47/60 is about 0.783 and 23/30 is about
    // 0.767. Taking them from the rounded sizes keeps the painting filling the canvas rather than
    // leaving a strip.
    p.scale(static_cast<double>(w) / designW, static_cast<double>(h) / designH);
    const QRectF r(0.5, 0.5, designW - 1.0, designH - 1.0);
    const QColor top = warm ? QColor(236, 120, 40) : QColor(52, 150, 110);
    const QColor bottom = warm ? QColor(168, 56, 20) : QColor(18, 84, 58);
    if (hover) {
        Panel(p, r, 7, top.lighter(130), bottom.lighter(125), QColor(255, 220, 110), 2.0);
    } else {
        Panel(p, r, 7, top, bottom, QColor(20, 40, 30), 1.5);
    }
    OutlinedText(p, r.adjusted(0, -1, 0, 0), Qt::AlignCenter, label, CjkFont(15, true),
                 hover ? QColor(255, 244, 170) : QColor(255, 255, 255), QColor(10, 30, 20, 220), 1.6);
    return image;
}

void AddBar(Catalog& catalog) {
    const double ratio = catalog.Ratio();
    // Twenty entries give ids 101-120. `entry / 2` picks the label from `kBar`, and the odd entry
    // of each pair is the hover picture.
    for (int entry = 0; entry < 20; ++entry) {
        const auto& label = kBar[static_cast<std::size_t>(entry / 2)];
        const bool hover = entry % 2 == 1;
        // Entries 4-7 are the start and start-again pairs, painted in the warm orange instead of
        // green.
        const bool warm = entry / 2 == 2 || entry / 2 == 3;  // the start button stands out
        // Only the send pair (entries 0 and 1) is 50 wide.
        const int w = entry < 2 ? 50 : 60;
        const std::string name = std::string("bar ") + label.what + (hover ? " hover" : "");
        catalog.Add(101 + entry, name, BarButton(ratio, w, 30, 1.0, QString::fromUtf8(label.text), hover, warm));
        // The small set leaves out the send pair, so its ids run from 379 + 2 = 381 to 379 + 19 =
        // 398.
        if (entry >= 2) {
            catalog.Add(379 + entry, name + " small",
                        BarButton(ratio, w, 30, kSmall, QString::fromUtf8(label.text), hover, warm));
        }
    }
}

// ---- operation buttons ------------------------------------------------------------------

QImage ModeLabel(double ratio, const QString& text, bool highlighted) {
    // The label is 42x22. The lit state uses a gold panel with dark red text, and the other state
    // uses a dull brown panel with muted text.
    QImage image = Canvas(ratio, 42, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(0.5, 0.5, 41, 21);
    if (highlighted) {
        Panel(p, r, 5, QColor(255, 214, 90), QColor(214, 140, 20), QColor(110, 60, 10), 1.2);
        OutlinedText(p, r, Qt::AlignCenter, text, CjkFont(13, true), QColor(150, 20, 20), QColor(255, 240, 200), 0.8);
    } else {
        Panel(p, r, 5, QColor(90, 80, 64), QColor(56, 48, 38), QColor(30, 24, 18), 1.2);
        OutlinedText(p, r, Qt::AlignCenter, text, CjkFont(13, true), QColor(200, 190, 160), QColor(20, 16, 12), 0.6);
    }
    return image;
}

// The ring of radius 16.5 around (18.5, 19) fills the 37x38 canvas with about one pixel to spare.
// The gem inside has radius 12, with its radial gradient centre moved up and left to look lit from
// there. The tick is drawn only when on. The small white highlight comes last so it lies over the
// tick.
QImage Radio(double ratio, bool on) {
    QImage image = Canvas(ratio, 37, 38);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(18.5, 19.0);
    // Metal ring.
    QLinearGradient ring(0, 2, 0, 36);
    ring.setColorAt(0.0, QColor(250, 230, 160));
    ring.setColorAt(1.0, QColor(140, 100, 30));
    p.setPen(QPen(QColor(70, 50, 10), 1.2));
    p.setBrush(ring);
    p.drawEllipse(c, 16.5, 16.5);
    QRadialGradient gem(QPointF(c.x() - 4, c.y() - 5), 16);
    if (on) {
        gem.setColorAt(0.0, QColor(190, 255, 190));
        gem.setColorAt(0.5, QColor(40, 200, 80));
        gem.setColorAt(1.0, QColor(10, 100, 40));
    } else {
        gem.setColorAt(0.0, QColor(110, 110, 110));
        gem.setColorAt(1.0, QColor(30, 30, 30));
    }
    p.setPen(QPen(QColor(40, 30, 10), 1.0));
    p.setBrush(gem);
    p.drawEllipse(c, 12, 12);
    if (on) {
        p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(c.x() - 6, c.y());
        tick.lineTo(c.x() - 1.5, c.y() + 5);
        tick.lineTo(c.x() + 6.5, c.y() - 5);
        p.drawPath(tick);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(c.x() - 4.5, c.y() - 6), 4, 2.5);
    return image;
}

// Dark is the hover look (ids 136 and 139), Bright the plain button and Grey the disabled one.
enum class BigState { Dark, Bright, Grey };

QImage BigButton(double ratio, const QString& text, QColor top, QColor bottom, BigState state) {
    QImage image = Canvas(ratio, 120, 51);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(1, 1, 118, 47);
    QColor text1(255, 250, 220);
    QColor border(255, 215, 120);
    if (state == BigState::Grey) {
        // Weighted luminance with integer division. For (240, 110, 60) this is (7200 + 6490 + 660)
        // / 100 = 143, giving grey (143, 143, 143).
        auto grey = [](const QColor& c) {
            const int v = (c.red() * 30 + c.green() * 59 + c.blue() * 11) / 100;
            return QColor(v, v, v);
        };
        // Lightening only the top keeps a visible gradient once both ends are grey.
        top = grey(top).lighter(110);
        bottom = grey(bottom);
        text1 = QColor(200, 200, 200);
        border = QColor(130, 130, 130);
    } else if (state == BigState::Dark) {
        top = top.darker(135);
        bottom = bottom.darker(135);
        text1 = QColor(255, 230, 120);
    }
    // Shadow, body, then a glossy upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    // The shadow is the body moved 2 pixels down. The body ends at 48, so the shadow ends at 50
    // inside the 51-pixel canvas.
    p.drawRoundedRect(r.translated(0, 2), 22, 22);
    Panel(p, r, 22, top, bottom, border, 2.0);
    QLinearGradient gloss(0, r.top(), 0, r.center().y());
    gloss.setColorAt(0.0, QColor(255, 255, 255, state == BigState::Dark ? 40 : 110));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    // The gloss is inset 6 pixels at the sides and covers just under the upper half of the body.
    p.drawRoundedRect(QRectF(r.left() + 6, r.top() + 3, r.width() - 12, r.height() / 2 - 2), 16, 10);
    OutlinedText(p, r.adjusted(0, -1, 0, 0), Qt::AlignCenter, text, CjkFont(24, true), text1, QColor(40, 20, 10, 230),
                 2.0);
    return image;
}

// Each big button comes in three states from one pair of colours. The hover state is painted
// darker (Dark), and the plain one Bright.
void AddOperation(Catalog& catalog) {
    const double ratio = catalog.Ratio();
    const QString tile = QStringLiteral("猜牌");
    const QString win = QStringLiteral("猜胡");
    catalog.Add(130, "tile call label", ModeLabel(ratio, tile, false));
    catalog.Add(131, "tile call label lit", ModeLabel(ratio, tile, true));
    catalog.Add(132, "win call label", ModeLabel(ratio, win, false));
    catalog.Add(133, "win call label lit", ModeLabel(ratio, win, true));
    catalog.Add(134, "selector off", Radio(ratio, false));
    catalog.Add(135, "selector on", Radio(ratio, true));
    const QString pass = QStringLiteral("不猜");
    const QString ok = QStringLiteral("确定");
    const QColor passTop(240, 110, 60), passBottom(170, 40, 20);
    const QColor okTop(90, 200, 90), okBottom(20, 120, 40);
    catalog.Add(136, "pass hover", BigButton(ratio, pass, passTop, passBottom, BigState::Dark));
    catalog.Add(137, "pass", BigButton(ratio, pass, passTop, passBottom, BigState::Bright));
    catalog.Add(138, "pass grey", BigButton(ratio, pass, passTop, passBottom, BigState::Grey));
    catalog.Add(139, "ok hover", BigButton(ratio, ok, okTop, okBottom, BigState::Dark));
    catalog.Add(140, "ok", BigButton(ratio, ok, okTop, okBottom, BigState::Bright));
    catalog.Add(141, "ok grey", BigButton(ratio, ok, okTop, okBottom, BigState::Grey));
}

// ---- score plates ---------------------------------------------------------------------------

void Coin(QPainter& p, const QPointF& c, double r) {
    // The gradient centre is moved up and left to give the coin a lit side. The square hole is
    // 0.56 of the radius on each side.
    QRadialGradient g(QPointF(c.x() - r / 3, c.y() - r / 3), r * 1.3);
    g.setColorAt(0.0, QColor(255, 245, 170));
    g.setColorAt(0.6, QColor(240, 190, 50));
    g.setColorAt(1.0, QColor(160, 100, 10));
    p.setPen(QPen(QColor(110, 70, 0), 1.0));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(120, 80, 10));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(c.x() - r * 0.28, c.y() - r * 0.28, r * 0.56, r * 0.56));
}

// The coin sits at the plate's right end: centre 293, radius 11, so it reaches 304, inside the
// panel that ends at 315. The inner rim is drawn 4 pixels inside the border.
QImage SeatPlate(double ratio) {
    QImage image = Canvas(ratio, 316, 67);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(1, 1, 314, 65);
    Panel(p, r, 12, QColor(92, 52, 28), QColor(50, 26, 12), QColor(226, 180, 80), 2.0);
    p.setPen(QPen(QColor(226, 180, 80, 150), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 9, 9);
    Coin(p, QPointF(293, 33.5), 11);
    return image;
}

// The recess spans 12 to 113, leaving 12 pixels on each side of the 125-wide plate. Its inner rim
// is drawn one pixel inside it.
QImage OwnPlate(double ratio) {
    QImage image = Canvas(ratio, 125, 100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(1, 1, 123, 98);
    Panel(p, r, 12, QColor(92, 52, 28), QColor(50, 26, 12), QColor(226, 180, 80), 2.0);
    GradientText(p, QRectF(0, 10, 125, 30), Qt::AlignCenter, QStringLiteral("本局得分"), CjkFont(18, true),
                 QColor(255, 240, 170), QColor(230, 170, 50), QColor(40, 20, 5), 1.4);
    // The recess where the score number stands.
    p.setPen(QPen(QColor(20, 10, 0), 1.0));
    p.setBrush(QColor(30, 16, 8));
    p.drawRoundedRect(QRectF(12, 48, 101, 40), 7, 7);
    p.setPen(QPen(QColor(226, 180, 80, 120), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(13, 49, 99, 38), 6, 6);
    return image;
}

// ---- awards ------------------------------------------------------------------------------------

QImage Banner(double ratio, int w, int h, const QString& text, const QColor& ribbon) {
    // Tails are drawn first so the band covers their inner ends. With w = 199, the tails run from
    // 1 to 37.4 and from 198 back to 161.6, and the band runs from 26 to 173. Each tail's notch is
    // 0.55 of `tail` in from the outer edge.
    QImage image = Canvas(ratio, w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double tail = 26;
    // Ribbon tails behind the banner.
    for (int side = 0; side < 2; ++side) {
        QPainterPath t;
        const double x0 = side == 0 ? 1 : w - 1;
        const double dir = side == 0 ? 1 : -1;
        t.moveTo(x0, h * 0.32);
        t.lineTo(x0 + dir * tail * 1.4, h * 0.32);
        t.lineTo(x0 + dir * tail * 1.4, h * 0.92);
        t.lineTo(x0, h * 0.92);
        t.lineTo(x0 + dir * tail * 0.55, h * 0.62);
        t.closeSubpath();
        p.setPen(QPen(ribbon.darker(220), 1.5));
        p.setBrush(ribbon.darker(150));
        p.drawPath(t);
    }
    // The main band, slightly arched.
    QPainterPath band;
    const double l = tail, rr = w - tail;
    band.moveTo(l, h * 0.16);
    band.quadTo(w / 2.0, h * 0.02, rr, h * 0.16);
    band.lineTo(rr, h * 0.80);
    band.quadTo(w / 2.0, h * 0.66, l, h * 0.80);
    band.closeSubpath();
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, ribbon.lighter(140));
    g.setColorAt(0.5, ribbon);
    g.setColorAt(1.0, ribbon.darker(150));
    p.setPen(QPen(QColor(255, 210, 90), 2.5));
    p.setBrush(g);
    p.drawPath(band);
    // Stars at both ends of the band.
    p.setPen(QPen(QColor(120, 70, 0), 0.8));
    p.setBrush(QColor(255, 226, 90));
    // Each star reaches 8 pixels from its centre, so it ends at `l + 24` or `rr - 24`, where the
    // text box begins and ends.
    p.drawPath(StarPath(QPointF(l + 16, h * 0.45), 8, 3.4));
    p.drawPath(StarPath(QPointF(rr - 16, h * 0.45), 8, 3.4));
    // The font size is the smaller of 34 and 0.42 of the height: for h = 77 that is 32.34. The
    // text box for w = 199 is 147 - 48 = 99 wide.
    GradientText(p, QRectF(l + 24, 0, rr - l - 48, h * 0.88), Qt::AlignCenter, text,
                 CjkFont(std::min(34.0, h * 0.42), true), QColor(255, 250, 200), QColor(255, 190, 40),
                 QColor(80, 10, 10), 2.2);
    return image;
}

// Banner widths grow with the length of the text, and the colour groups the awards in pairs.
void AddAwards(Catalog& catalog) {
    const double ratio = catalog.Ratio();
    const QColor red(196, 32, 40);
    const QColor purple(120, 40, 150);
    catalog.Add(150, "award sharp eye", Banner(ratio, 199, 77, QStringLiteral("好眼力"), red));
    catalog.Add(151, "award wise guess", Banner(ratio, 199, 77, QStringLiteral("神算子"), red));
    catalog.Add(152, "award two in a row", Banner(ratio, 267, 77, QStringLiteral("连中两张"), QColor(30, 120, 200)));
    catalog.Add(153, "award three in a row", Banner(ratio, 267, 77, QStringLiteral("连中三张"), QColor(30, 120, 200)));
    catalog.Add(154, "award first guess win", Banner(ratio, 403, 78, QStringLiteral("一猜即胡 技惊四座"), purple));
    catalog.Add(155, "award win call", Banner(ratio, 351, 79, QStringLiteral("慧眼识胡 满堂喝彩"), purple));
}

// ---- dialog buttons ------------------------------------------------------------------------------

QImage DialogButton(double ratio, const QString& text, const QColor& top, const QColor& bottom, bool hover) {
    // Same scheme as the bar buttons at 65x30: hover lightens the gradient, uses a gold border and
    // gives the text a pale yellow fill.
    QImage image = Canvas(ratio, 65, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(0.5, 0.5, 64, 29);
    if (hover) {
        Panel(p, r, 8, top.lighter(125), bottom.lighter(120), QColor(255, 225, 120), 2.0);
    } else {
        Panel(p, r, 8, top, bottom, QColor(30, 20, 10), 1.4);
    }
    OutlinedText(p, r, Qt::AlignCenter, text, CjkFont(15, true), hover ? QColor(255, 245, 170) : Qt::white,
                 QColor(20, 10, 0, 220), 1.4);
    return image;
}

QImage Switch(double ratio, bool on) {
    // The switch keeps clear of the picture's right edge, so that it stands inside the
    // panel it sits on, and its knob stays inside the track's border.
    QImage image = Canvas(ratio, 65, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The track spans x 1 to 57, leaving 8 pixels clear at the right of the 65-wide picture.
    const QRectF track(1, 4, 56, 22);
    const QColor top = on ? QColor(90, 210, 110) : QColor(150, 150, 150);
    const QColor bottom = on ? QColor(20, 130, 50) : QColor(90, 90, 90);
    Panel(p, track, 11, top, bottom, QColor(30, 30, 30), 1.4);
    // The label sits on the side away from the knob: 5-33 when on, 25-53 when off.
    const QRectF label = on ? QRectF(5, 4, 28, 22) : QRectF(25, 4, 28, 22);
    OutlinedText(p, label, Qt::AlignCenter, on ? QStringLiteral("开") : QStringLiteral("关"), CjkFont(14, true),
                 Qt::white, QColor(20, 20, 20, 200), 1.2);
    // The knob sits on the side the switch is thrown to.
    const QPointF knob(on ? 45 : 13, 15);
    QRadialGradient g(QPointF(knob.x() - 3, knob.y() - 3), 11);
    g.setColorAt(0.0, Qt::white);
    g.setColorAt(1.0, QColor(190, 190, 200));
    p.setPen(QPen(QColor(60, 60, 60), 1.0));
    p.setBrush(g);
    p.drawEllipse(knob, 8.5, 8.5);
    return image;
}

// The disc of radius 11.5 around (12.5, 12.5) leaves one pixel at each edge of the 25x25 picture.
// The cross runs from 8 to 17 on both axes, centred on the disc.
QImage CloseButton(double ratio, bool hover) {
    QImage image = Canvas(ratio, 25, 25);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(12.5, 12.5);
    p.setPen(QPen(QColor(60, 10, 10), 1.2));
    p.setBrush(hover ? QColor(240, 80, 60) : QColor(180, 40, 30));
    p.drawEllipse(c, 11.5, 11.5);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(17, 17));
    p.drawLine(QPointF(17, 8), QPointF(8, 17));
    return image;
}

void AddDialog(Catalog& catalog) {
    const double ratio = catalog.Ratio();
    const QColor okTop(80, 180, 90), okBottom(20, 110, 40);
    const QColor noTop(200, 110, 70), noBottom(130, 50, 20);
    catalog.Add(161, "dialog confirm", DialogButton(ratio, QStringLiteral("确定"), okTop, okBottom, false));
    catalog.Add(162, "dialog confirm hover", DialogButton(ratio, QStringLiteral("确定"), okTop, okBottom, true));
    catalog.Add(163, "dialog cancel", DialogButton(ratio, QStringLiteral("取消"), noTop, noBottom, false));
    catalog.Add(164, "dialog cancel hover", DialogButton(ratio, QStringLiteral("取消"), noTop, noBottom, true));
    catalog.Add(165, "switch on", Switch(ratio, true));
    catalog.Add(166, "switch off", Switch(ratio, false));
    catalog.Add(167, "close", CloseButton(ratio, false));
    catalog.Add(168, "close hover", CloseButton(ratio, true));
}

}  // namespace

// The catalogue treats a second picture for one id as a fault, so the id ranges of these groups
// and the two plates (146, 148) must not overlap.
void AddControls(Catalog& catalog) {
    const double ratio = catalog.Ratio();
    AddBar(catalog);
    AddOperation(catalog);
    catalog.Add(146, "seat score plate", SeatPlate(ratio));
    catalog.Add(148, "own score plate", OwnPlate(ratio));
    AddAwards(catalog);
    AddDialog(catalog);
}

}  // namespace zindle::assetgen
