// Pictures of the windows around the table: the frame skin with its title buttons, the
// exit dialogs, the score board, the hall of fame, the player card, the chat and
// quick-phrase windows, the sound settings and the three speech bubbles. Places inside
// the pictures follow the windows' designed layouts (twips divided by 15).

#include "art.h"
#include "media/background_ids.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace zindle::assetgen {
namespace {

const QColor kGold(226, 184, 84);
const QColor kGoldDark(140, 96, 30);
const QColor kWoodTop(110, 48, 26);
const QColor kWoodBottom(60, 22, 10);
const QColor kParchment(250, 238, 206);
const QColor kParchmentDark(232, 212, 168);
const QColor kInk(70, 36, 14);

// A dialog: wooden frame, title band with its caption, parchment inside.
void DialogFrame(QPainter& p, const QSizeF& size, const QString& title, double titleHeight) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF all(0.5, 0.5, size.width() - 1, size.height() - 1);
    Panel(p, all, 10, kWoodTop, kWoodBottom, QColor(30, 10, 2), 1.5);
    p.setPen(QPen(kGold, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(all.adjusted(3, 3, -3, -3), 8, 8);
    QLinearGradient paper(0, titleHeight, 0, size.height());
    paper.setColorAt(0.0, kParchment);
    paper.setColorAt(1.0, kParchmentDark);
    p.setPen(QPen(kGoldDark, 1.0));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(7, titleHeight, size.width() - 14, size.height() - titleHeight - 7), 6, 6);
    GradientText(p, QRectF(0, 2, size.width(), titleHeight - 2), Qt::AlignCenter, title, CjkFont(titleHeight * 0.56, true),
                 QColor(255, 244, 190), QColor(236, 180, 70), QColor(40, 12, 2), 1.6);
}

void InkText(QPainter& p, const QRectF& box, const QString& text, double px, int flags = Qt::AlignCenter) {
    OutlinedText(p, box, flags, text, CjkFont(px, true), kInk, kInk, 0.2);
}

QImage Dialog(double ratio, int w, int h, const QString& title, const std::function<void(QPainter&)>& inside) {
    // The window is square-cornered: outside the rounded frame is the frame's dark rim.
    QImage image = Canvas(ratio, w, h, QColor(30, 10, 2));
    QPainter p(&image);
    DialogFrame(p, QSizeF(w, h), title, 30);
    inside(p);
    return image;
}

// ---- chrome ------------------------------------------------------------------------------

QImage FrameSkin(double ratio) {
    // Pieces: title band 20 high across the top, 8-wide edges, an 8-high bottom band;
    // the corners are the outer 8 columns. Edges are drawn so they can be stretched.
    QImage image = Canvas(ratio, 46, 220, QColor(12, 70, 40));
    QPainter p(&image);
    QLinearGradient title(0, 0, 0, 20);
    title.setColorAt(0.0, QColor(136, 62, 32));
    title.setColorAt(0.8, kWoodBottom);
    title.setColorAt(1.0, kWoodBottom);
    p.fillRect(QRectF(0, 0, 46, 20), title);
    p.fillRect(QRectF(0, 0, 46, 1), QColor(190, 120, 70));
    p.fillRect(QRectF(0, 18, 46, 1), kGold);
    p.fillRect(QRectF(0, 19, 46, 1), kGoldDark);
    for (int side = 0; side < 2; ++side) {
        const double x0 = side == 0 ? 0 : 38;
        QLinearGradient edge(x0, 0, x0 + 8, 0);
        edge.setColorAt(side == 0 ? 0.0 : 1.0, QColor(50, 16, 6));
        edge.setColorAt(0.5, kWoodTop);
        edge.setColorAt(side == 0 ? 1.0 : 0.0, kWoodBottom);
        p.fillRect(QRectF(x0, 20, 8, 192), edge);
        p.fillRect(QRectF(side == 0 ? 6 : 38, 20, 1, 192), kGold);
        p.fillRect(QRectF(side == 0 ? 7 : 39, 20, 1, 192), kGoldDark);
    }
    QLinearGradient bottom(0, 212, 0, 220);
    bottom.setColorAt(0.0, kWoodTop);
    bottom.setColorAt(1.0, QColor(40, 12, 4));
    p.fillRect(QRectF(0, 212, 46, 8), bottom);
    p.fillRect(QRectF(6, 212, 34, 1), kGold);
    // Corner studs.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    for (const QPointF& c : {QPointF(4, 4), QPointF(42, 4), QPointF(4, 216), QPointF(42, 216)}) p.drawEllipse(c, 2, 2);
    return image;
}

QImage Icon(double ratio) {
    QImage image = Canvas(ratio, 16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(10, 60, 30), 1.0));
    p.setBrush(QColor(30, 130, 70));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 14), 2.5, 2.5);
    p.setBrush(QColor(255, 250, 236));
    p.drawRoundedRect(QRectF(2.5, 0.5, 11, 12.5), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 40));
    p.drawEllipse(QPointF(8, 6.75), 3.5, 3.5);
    return image;
}

enum class ButtonState { Normal, Hover, Pressed };

enum class TitleGlyph { Close, Minimise, Zoom };

QImage TitleButton(double ratio, TitleGlyph glyph, ButtonState state) {
    const bool close = glyph == TitleGlyph::Close;
    QImage image = Canvas(ratio, 16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor top = close ? QColor(200, 70, 50) : QColor(150, 100, 60);
    QColor bottom = close ? QColor(130, 24, 16) : QColor(90, 50, 24);
    if (state == ButtonState::Hover) {
        top = top.lighter(130);
        bottom = bottom.lighter(130);
    } else if (state == ButtonState::Pressed) {
        std::swap(top, bottom);
    }
    Panel(p, QRectF(0.5, 0.5, 15, 15), 3, top, bottom, QColor(30, 8, 2), 1.0);
    const double shift = state == ButtonState::Pressed ? 0.8 : 0.0;
    p.setPen(QPen(state == ButtonState::Hover ? QColor(255, 240, 170) : QColor(255, 255, 255), 1.8, Qt::SolidLine,
                  Qt::RoundCap));
    if (close) {
        p.drawLine(QPointF(4.5 + shift, 4.5 + shift), QPointF(11.5 + shift, 11.5 + shift));
        p.drawLine(QPointF(11.5 + shift, 4.5 + shift), QPointF(4.5 + shift, 11.5 + shift));
    } else if (glyph == TitleGlyph::Zoom) {
        // A magnifying glass with a plus in its lens.
        const QPointF lens(7 + shift, 7 + shift);
        p.drawEllipse(lens, 3.6, 3.6);
        p.drawLine(QPointF(9.8 + shift, 9.8 + shift), QPointF(12.5 + shift, 12.5 + shift));
        QPen thin = p.pen();
        thin.setWidthF(1.2);
        p.setPen(thin);
        p.drawLine(lens - QPointF(1.8, 0), lens + QPointF(1.8, 0));
        p.drawLine(lens - QPointF(0, 1.8), lens + QPointF(0, 1.8));
    } else {
        p.drawLine(QPointF(4 + shift, 11 + shift), QPointF(12 + shift, 11 + shift));
    }
    return image;
}

// ---- dialogs -------------------------------------------------------------------------------

// What leaving means now, as a sign beside the message: the way out between hands, a
// warning during a hand, the turning seats during a seat change.
enum class ExitSign { Door, Warning, Seats };

void DrawExitSign(QPainter& p, ExitSign sign) {
    const QRectF box(16, 48, 42, 42);
    const QPointF centre = box.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (sign == ExitSign::Warning) {
        QPainterPath triangle;
        triangle.moveTo(centre.x(), box.top());
        triangle.lineTo(box.right(), box.bottom() - 3);
        triangle.lineTo(box.left(), box.bottom() - 3);
        triangle.closeSubpath();
        QLinearGradient fill(0, box.top(), 0, box.bottom());
        fill.setColorAt(0.0, QColor(255, 196, 60));
        fill.setColorAt(1.0, QColor(222, 92, 24));
        p.setPen(QPen(QColor(110, 30, 6), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(triangle);
        p.setPen(QPen(QColor(70, 16, 2), 4.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(centre.x(), box.top() + 13), QPointF(centre.x(), box.bottom() - 16));
        p.drawPoint(QPointF(centre.x(), box.bottom() - 9));
        p.restore();
        return;
    }
    QRadialGradient disc(centre - QPointF(6, 6), 30);
    disc.setColorAt(0.0, sign == ExitSign::Door ? QColor(120, 210, 120) : QColor(120, 170, 240));
    disc.setColorAt(1.0, sign == ExitSign::Door ? QColor(26, 110, 46) : QColor(30, 70, 150));
    p.setPen(QPen(QColor(30, 20, 10), 1.6));
    p.setBrush(disc);
    p.drawEllipse(box);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (sign == ExitSign::Door) {
        // A door frame and an arrow leaving through it.
        p.drawRect(QRectF(centre.x() - 12, centre.y() - 11, 13, 22));
        p.drawLine(QPointF(centre.x() - 4, centre.y()), QPointF(centre.x() + 13, centre.y()));
        p.drawLine(QPointF(centre.x() + 7, centre.y() - 6), QPointF(centre.x() + 13, centre.y()));
        p.drawLine(QPointF(centre.x() + 7, centre.y() + 6), QPointF(centre.x() + 13, centre.y()));
    } else {
        // Two arrows chasing each other round the seats.
        const QRectF ring(centre.x() - 12, centre.y() - 12, 24, 24);
        p.drawArc(ring, 20 * 16, 140 * 16);
        p.drawArc(ring, 200 * 16, 140 * 16);
        const QPointF ends[] = {QPointF(centre.x() - 11.3, centre.y() - 4.1), QPointF(centre.x() + 11.3, centre.y() + 4.1)};
        for (int i = 0; i < 2; ++i) {
            const double d = i == 0 ? 1 : -1;
            p.drawLine(ends[i], ends[i] + QPointF(-4 * d, -5 * d));
            p.drawLine(ends[i], ends[i] + QPointF(4 * d, -3 * d));
        }
    }
    p.restore();
}

QImage ExitDialog(double ratio, ExitSign sign, const QString& message) {
    return Dialog(ratio, 292, 162, QStringLiteral("退出游戏"), [&](QPainter& p) {
        DrawExitSign(p, sign);
        InkText(p, QRectF(64, 36, 218, 76), message, 15, Qt::AlignVCenter | Qt::AlignLeft);
    });
}

void DrawnButton(QPainter& p, const QRectF& r, const QString& text, const QColor& top, const QColor& bottom) {
    Panel(p, r, 8, top, bottom, QColor(30, 20, 10), 1.4);
    OutlinedText(p, r, Qt::AlignCenter, text, CjkFont(15, true), Qt::white, QColor(20, 10, 0, 220), 1.4);
}

QImage NoticeDialog(double ratio) {
    return Dialog(ratio, 295, 163, QStringLiteral("提示"), [](QPainter& p) {
        // The message (light text, set by the client) stands on a dark inlaid plate, like
        // the seats' names on the table.
        QLinearGradient plate(0, 38, 0, 104);
        plate.setColorAt(0.0, QColor(52, 24, 10));
        plate.setColorAt(1.0, QColor(74, 36, 16));
        p.setPen(QPen(kGoldDark, 1.4));
        p.setBrush(plate);
        p.drawRoundedRect(QRectF(16, 38, 263, 66), 5, 5);
        DrawnButton(p, QRectF(36, 118, 100, 30), QStringLiteral("返回大厅"), QColor(80, 180, 90), QColor(20, 110, 40));
        DrawnButton(p, QRectF(159, 118, 100, 30), QStringLiteral("留在桌上"), QColor(200, 110, 70), QColor(130, 50, 20));
    });
}

// Column backing behind a list, so the list's edges sit in a frame.
void Well(QPainter& p, const QRectF& r) {
    // A light rim: the names written across it in dark ink still read on it.
    p.setPen(QPen(QColor(190, 146, 78), 1.0));
    p.setBrush(QColor(214, 170, 110));
    p.drawRoundedRect(r.adjusted(-3, -3, 3, 3), 4, 4);
}

// Left edges of the name labels on the score board (ID(0..2)).
constexpr double kNamePlateLeft[3] = {64, 216, 364};

QImage ScoreBoard(double ratio) {
    QImage image = Canvas(ratio, 464, 430, QColor(0, 0, 0));
    QPainter p(&image);
    DialogFrame(p, QSizeF(464, 430), QStringLiteral("战绩板"), 40);
    const double columns[3] = {8, 160, 315};
    for (int s = 0; s < 3; ++s) {
        const double x = columns[s];
        Well(p, QRectF(x, 46, 145, 50));                // portrait and name
        // The name's dark plate, where the bright name colours of the hand read.
        p.setPen(QPen(kGoldDark, 1.0));
        p.setBrush(QColor(30, 14, 6));
        p.drawRoundedRect(QRectF(kNamePlateLeft[s] - 3, 69, 92, 28), 4, 4);
        Well(p, QRectF(x, 104, 145, 206));              // the hand's lines
        InkText(p, QRectF(x, 311, 145, 18), QStringLiteral("最终得分"), 12);
        Well(p, QRectF(x, 331, 145, 86));               // the final score
    }
    return image;
}

QImage HallOfFame(double ratio) {
    QImage image = Canvas(ratio, 527, 384, QColor(0, 0, 0));
    QPainter p(&image);
    DialogFrame(p, QSizeF(527, 384), QStringLiteral("英雄榜"), 36);
    InkText(p, QRectF(8, 64, 121, 26), QStringLiteral("局 数"), 15);
    Well(p, QRectF(8, 96, 121, 226));
    const double columns[3] = {142, 274, 403};
    for (double x : columns) {
        Well(p, QRectF(x, 40, 118, 46));
        Well(p, QRectF(x, 96, 115, 226));
        Well(p, QRectF(x, 340, 118, 36));
    }
    InkText(p, QRectF(8, 342, 121, 32), QStringLiteral("总 计"), 16);
    return image;
}

QImage PlayerCard(double ratio) {
    QImage image = Canvas(ratio, 220, 331, QColor(0, 0, 0));
    QPainter p(&image);
    DialogFrame(p, QSizeF(220, 331), QStringLiteral("玩家信息"), 32);
    // A band behind each of the nine lines, captions at 24 and values at 128.
    for (int i = 0; i < 9; ++i) {
        const QRectF band(12, 36 + 32.0 * i, 196, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 == 0 ? QColor(236, 216, 170) : QColor(246, 232, 196));
        p.drawRoundedRect(band, 4, 4);
        p.setPen(QPen(QColor(200, 160, 100), 1.0));
        p.drawLine(QPointF(120, band.top() + 4), QPointF(120, band.bottom() - 4));
    }
    return image;
}

// The chat's tool windows: a title strip with the window's name and, at its right end, the
// close mark (the strip closes the window), the list's well below it.
QImage ListWindow(double ratio, int w, int h, const QColor& frameTop, const QColor& frameBottom, const QString& title) {
    QImage image = Canvas(ratio, w, h, QColor(0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(w / 330.0, h / 170.0);
    Panel(p, QRectF(0.5, 0.5, 329, 169), 8, frameTop, frameBottom, QColor(20, 10, 4), 1.5);
    p.setPen(kGold);
    p.setFont(CjkFont(12, true));
    p.drawText(QRectF(12, 1, 200, 17), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The close mark: a gold-rimmed red disc with a white cross, inside the strip.
    const QRectF mark(288, 2, 14, 14);
    p.setPen(QPen(kGold, 1.2));
    p.setBrush(QColor(178, 44, 30));
    p.drawEllipse(mark);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(mark.center() + QPointF(-3.2, -3.2), mark.center() + QPointF(3.2, 3.2));
    p.drawLine(mark.center() + QPointF(-3.2, 3.2), mark.center() + QPointF(3.2, -3.2));
    p.setPen(QPen(kGold, 1.2));
    p.setBrush(QColor(22, 133, 169));
    p.drawRoundedRect(QRectF(6, 18, 318, 148), 4, 4);
    return image;
}

QImage SoundSettings(double ratio) {
    return Dialog(ratio, 207, 253, QStringLiteral("音效设置"), [](QPainter& p) {
        const QString rows[3] = {QStringLiteral("背景音乐"), QStringLiteral("游戏音效"), QStringLiteral("聊天气泡")};
        for (int i = 0; i < 3; ++i) {
            const QRectF r(24, 56 + 48.0 * i, 91, 30);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(236, 214, 166));
            // The band runs under the switch (left 135) and ends short of the frame; the
            // buttons below stand on the bare parchment.
            p.drawRoundedRect(QRectF(18, r.top(), 178, r.height()), 6, 6);
            InkText(p, r, rows[i], 15);
        }
    });
}

// ---- speech bubbles -----------------------------------------------------------------------------

// Paints a bubble with antialiasing, then hardens it: a pixel is either the bubble or the
// key colour, so the window's shape has no fringe. The window takes its shape from the
// designed picture alone, whatever the screen, so a picture at a higher ratio keeps to
// that shape pixel for pixel: outside it only the key colour, inside it never.
QImage Bubble(double ratio, int w, int h, const QRectF& body, const QPolygonF& tail) {
    QImage art = Canvas(ratio, w, h);
    {
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath shape;
        shape.addRoundedRect(body, 16, 16);
        QPainterPath tailPath;
        tailPath.addPolygon(tail);
        tailPath.closeSubpath();
        shape = shape.united(tailPath).simplified();
        QLinearGradient g(0, body.top(), 0, body.bottom());
        g.setColorAt(0.0, QColor(255, 255, 250));
        g.setColorAt(1.0, QColor(250, 236, 200));
        p.setPen(QPen(QColor(120, 70, 30), 2.4));
        p.setBrush(g);
        p.drawPath(shape);
    }
    QImage image = Finish(art);
    const QRgb key = qRgb(0xFF, 0x00, 0xFF);
    const QImage designed = ratio == 1.0 ? QImage() : Bubble(1.0, w, h, body, tail);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = qAlpha(line[x]) < 128 ? key : (line[x] | 0xFF000000u);
            // Never let the bubble itself take the key colour.
            if (qAlpha(art.pixel(x, y)) >= 128 && line[x] == key) line[x] = qRgb(0xFE, 0x00, 0xFE);
            if (designed.isNull()) continue;
            const QRgb shaped = designed.pixel(std::min(w - 1, static_cast<int>(x / ratio)),
                                               std::min(h - 1, static_cast<int>(y / ratio)));
            if (shaped == key) {
                line[x] = key;
            } else if (line[x] == key) {
                line[x] = shaped;  // the rim, as the designed picture has it
            }
        }
    }
    return image;
}

}  // namespace

void AddWindows(Catalog& catalog) {
    const double ratio = catalog.Ratio();
    using namespace zindle::media;
    catalog.Add(kFrameSkin, "frame skin", FrameSkin(ratio));
    catalog.Add(kWindowIcon, "icon", Icon(ratio));
    catalog.Add(kCloseButton, "title close", TitleButton(ratio, TitleGlyph::Close, ButtonState::Normal));
    catalog.Add(kCloseButtonHover, "title close hover", TitleButton(ratio, TitleGlyph::Close, ButtonState::Hover));
    catalog.Add(kCloseButtonPressed, "title close pressed", TitleButton(ratio, TitleGlyph::Close, ButtonState::Pressed));
    catalog.Add(kMinimiseButton, "title minimise", TitleButton(ratio, TitleGlyph::Minimise, ButtonState::Normal));
    catalog.Add(kMinimiseButtonHover, "title minimise hover", TitleButton(ratio, TitleGlyph::Minimise, ButtonState::Hover));
    catalog.Add(kMinimiseButtonPressed, "title minimise pressed", TitleButton(ratio, TitleGlyph::Minimise, ButtonState::Pressed));
    catalog.Add(kZoomButton, "title zoom", TitleButton(ratio, TitleGlyph::Zoom, ButtonState::Normal));
    catalog.Add(kZoomButtonHover, "title zoom hover", TitleButton(ratio, TitleGlyph::Zoom, ButtonState::Hover));
    catalog.Add(kZoomButtonPressed, "title zoom pressed", TitleButton(ratio, TitleGlyph::Zoom, ButtonState::Pressed));
    catalog.Add(kExitDialog, "exit dialog",
                ExitDialog(ratio, ExitSign::Door, QStringLiteral("确定要离开游戏吗？\n离开后将回到游戏大厅。")));
    catalog.Add(kExitDialogInHand, "exit dialog in hand",
                ExitDialog(ratio, ExitSign::Warning,
                           QStringLiteral("牌局正在进行中！\n现在离开，本局就此作废。\n确定要离开吗？")));
    catalog.Add(kExitDialogShuffle, "exit dialog seat change",
                ExitDialog(ratio, ExitSign::Seats,
                           QStringLiteral("正在随机换座中，\n现在离开将放弃新的座位。\n确定要离开吗？")));
    catalog.Add(kNoticeDialog, "notice dialog", NoticeDialog(ratio));
    catalog.Add(kScoreBoard, "score board", ScoreBoard(ratio));
    catalog.Add(kHallOfFame, "hall of fame", HallOfFame(ratio));
    catalog.Add(kPlayerCard, "player card", PlayerCard(ratio));
    const QColor chatTop(110, 48, 26), chatBottom(60, 22, 10);
    const QColor phraseTop(60, 70, 130), phraseBottom(26, 30, 70);
    const QString chat = QStringLiteral("聊天记录");
    const QString phrases = QStringLiteral("快捷短语");
    catalog.Add(kChatWindow, "chat window", ListWindow(ratio, 330, 170, chatTop, chatBottom, chat));
    catalog.Add(kChatWindowSmall, "chat window small", ListWindow(ratio, 258, 133, chatTop, chatBottom, chat));
    catalog.Add(kPhraseWindow, "phrase window", ListWindow(ratio, 330, 170, phraseTop, phraseBottom, phrases));
    catalog.Add(kPhraseWindowSmall, "phrase window small", ListWindow(ratio, 258, 133, phraseTop, phraseBottom, phrases));
    catalog.Add(kSoundSettings, "sound settings", SoundSettings(ratio));
    catalog.Add(kSpeechBubbleSeat0, "speech bubble seat 0",
                Bubble(ratio, 174, 92, QRectF(3, 3, 168, 64), QPolygonF({QPointF(26, 60), QPointF(14, 89), QPointF(54, 60)})));
    catalog.Add(kSpeechBubbleSeat1, "speech bubble seat 1",
                Bubble(ratio, 208, 104, QRectF(3, 30, 202, 71),
                       QPolygonF({QPointF(150, 38), QPointF(196, 3), QPointF(178, 38)})));
    catalog.Add(kSpeechBubbleSeat2, "speech bubble seat 2",
                Bubble(ratio, 208, 104, QRectF(3, 30, 202, 71),
                       QPolygonF({QPointF(30, 38), QPointF(12, 3), QPointF(58, 38)})));
}

}  // namespace zindle::assetgen
