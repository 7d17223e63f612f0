/*
 * Supplies a QIcon for each command. Standard commands use themedIcon, which takes the desktop
 * theme's icon or else bundled PNGs at 16 and 22 pixels. The others go through painted(), which
 * runs a painting lambda once for each of the sizes 16, 22, 24 and 32. Each lambda lays theme
 * pictures and simple glyphs (drawWindow, drawPadlock, an arrow path) onto rectangles that part()
 * gives as fractions of the square. The lambdas capture the theme icons by value and paint them
 * again at each size.
 */
#include "app/CommandIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace torvik::app {

namespace {

// Tango palette, so drawn glyphs sit well next to the bundled pictures.
const QColor kOutline(0x55, 0x57, 0x53);
// Fills title bars, minimised windows and the undo/redo arrow.
const QColor kTitle(0x34, 0x65, 0xa4);
const QColor kPaper(0xff, 0xff, 0xff);
// Used only for the desk behind the arrange-icons picture.
const QColor kDesk(0xd3, 0xd7, 0xcf);

// The desktop theme's icon `themeName`, else the bundled Tango picture
// `bundled` (a file name under :/icons/<size>/, without ".png").
QIcon themedIcon(const QString &themeName, const QString &bundled)
{
    QIcon fallback;
    // Only the 16 and 22 pixel files are added; QIcon scales the nearer of them when a larger size
    // is asked for.
    for (const char *size : {"16x16", "22x22"})
        fallback.addFile(QStringLiteral(":/icons/%1/%2.png").arg(QLatin1String(size), bundled));
    return QIcon::fromTheme(themeName, fallback);
}

using Paint = std::function<void(QPainter &, int size)>;

// Paints once per size the toolbar and menus ask for, so small sizes stay sharp.
QIcon painted(const Paint &paint)
{
    QIcon icon;
    // QIcon keys each added pixmap by its size, so the toolbar and menus get an exact picture at
    // these four sizes instead of a scaled one.
    for (int size : {16, 22, 24, 32}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before any
        // drawing.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        paint(p, size);
        // The painter is ended before the icon takes the pixmap, so the picture is complete when
        // it is copied.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A part of the square given in fractions of its side, on whole pixels.
QRect part(int size, double x, double y, double w, double h)
{
    // Each value is rounded on its own. Example at 16 px: part(16, 0.42, 0.42, 0.58, 0.58) gives x
    // = qRound(6.72) = 7 and w = qRound(9.28) = 9. The right edge is therefore 16, flush with the
    // square.
    return QRect(qRound(x * size), qRound(y * size), qRound(w * size), qRound(h * size));
}

// A window: outline, title bar and a white client area. Filled rectangles on
// whole pixels rather than strokes keep it crisp at 16 pixels.
void drawWindow(QPainter &p, const QRect &r, bool minimised = false)
{
    // The whole rectangle is filled with the outline colour first; the 1-pixel inset then leaves
    // exactly one pixel of it as the border.
    p.fillRect(r, kOutline);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (minimised) {
        p.fillRect(inner, kTitle);
        return;
    }
    p.fillRect(inner, kPaper);
    // The title bar is a fifth of the outer height but at least 2 px. A 13-pixel window gets 13/5
    // = 2 px; a 26-pixel window gets 5 px.
    p.fillRect(QRect(inner.topLeft(), QSize(inner.width(), std::max(2, r.height() / 5))), kTitle);
}

// save/restore keeps this function's antialiasing, pen and brush away from whatever the caller
// paints afterwards. Example at 16 px: the padlock rect from documentWithPadlock is 10×10, so the
// stroke is max(1.5, 1.3) = 1.5.
void drawPadlock(QPainter &p, const QRect &r, bool open)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    const double h = r.height();
    const double stroke = std::max(1.5, w * 0.13);
    // The shackle: a raised arch; open, it is lifted and one leg stands free.
    const double lift = open ? h * 0.16 : 0.0;
    const QRectF arch(r.left() + w * 0.24, r.top() + stroke / 2 - lift + h * 0.02, w * 0.52, h * 0.55);
    QPainterPath shackle;
    // When open, the left leg starts at the arch's vertical centre, above the body's top at 45%
    // height, so it hangs free. When closed it starts at 50% height, inside the body.
    shackle.moveTo(arch.left(), open ? arch.center().y() : r.top() + h * 0.5);
    shackle.lineTo(arch.left(), arch.top() + arch.width() / 2);
    // The square's side is the arch width. Starting at 180° with a −180° sweep draws the upper
    // half-circle from the left leg over the top to the right leg.
    shackle.arcTo(QRectF(arch.left(), arch.top(), arch.width(), arch.width()), 180, -180);
    shackle.lineTo(arch.right(), r.top() + h * 0.5);
    // Flat caps end each leg exactly at its end point instead of extending it by half the stroke.
    p.setPen(QPen(kOutline, stroke, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);

    // The body is drawn after the shackle, so it covers the lower ends of the legs.
    const QRectF body(r.left() + w * 0.08, r.top() + h * 0.45, w * 0.84, h * 0.53);
    QLinearGradient gold(body.topLeft(), body.bottomLeft());
    gold.setColorAt(0, QColor(0xfc, 0xe9, 0x4f));
    gold.setColorAt(1, QColor(0xc4, 0xa0, 0x00));
    p.setPen(QPen(QColor(0x8f, 0x59, 0x02), 1));
    p.setBrush(gold);
    // Insetting by half a pixel puts the 1-pixel outline on pixel centres, inside the body's
    // bounds.
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    p.restore();
}

// The document takes 80% of the width at documentX. The arrow, 58% square, sits along the bottom
// at arrowX and is drawn last, so it lies on top.
QIcon documentWithArrow(double arrowX, double documentX)
{
    const QIcon document = themedIcon(QStringLiteral("text-x-generic"), QStringLiteral("text-x-generic"));
    const QIcon arrow = themedIcon(QStringLiteral("go-next"), QStringLiteral("go-next"));
    return painted([=](QPainter &p, int s) {
        document.paint(&p, part(s, documentX, 0, 0.8, 1));
        arrow.paint(&p, part(s, arrowX, 0.42, 0.58, 0.58));
    });
}

QIcon documentWithPadlock(bool open)
{
    const QIcon document = themedIcon(QStringLiteral("text-x-generic"), QStringLiteral("text-x-generic"));
    return painted([=](QPainter &p, int s) {
        document.paint(&p, part(s, 0, 0, 0.8, 1));
        // The padlock covers the lower right 60%×64%, over the corner of the document.
        drawPadlock(p, part(s, 0.4, 0.36, 0.6, 0.64), open);
    });
}

// A bent arrow turning back to the left (undo), or mirrored, to the right.
QIcon turningArrow(bool toTheRight)
{
    return painted([=](QPainter &p, int s) {
        p.setRenderHint(QPainter::Antialiasing);
        // Translating by s and then scaling x by −1 maps each x to s − x, so the same path draws
        // the redo arrow mirrored.
        if (toTheRight) {
            p.translate(s, 0);
            p.scale(-1, 1);
        }
        const double w = s;
        QPainterPath bend;
        bend.moveTo(w * 0.86, w * 0.86);
        // The curve rises from the lower right and ends at (0.34, 0.36), inside the arrowhead
        // triangle drawn next. Its pen is at least 2 px: 2.56 px at 16.
        bend.cubicTo(w * 0.98, w * 0.42, w * 0.62, w * 0.26, w * 0.34, w * 0.36);
        p.setPen(QPen(kTitle, std::max(2.0, w * 0.16), Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bend);
        QPainterPath head;
        head.moveTo(w * 0.04, w * 0.40);
        head.lineTo(w * 0.42, w * 0.08);
        head.lineTo(w * 0.46, w * 0.66);
        head.closeSubpath();
        // The head is drawn after the bend, so its filled triangle hides the bend's flat end.
        p.setPen(QPen(kOutline, 1));
        p.setBrush(kTitle);
        p.drawPath(head);
    });
}

QIcon closeWindow()
{
    const QIcon cross = themedIcon(QStringLiteral("process-stop"), QStringLiteral("process-stop"));
    return painted([=](QPainter &p, int s) {
        drawWindow(p, part(s, 0, 0.05, 0.86, 0.8));
        // The stop picture goes over the lower right of the window, partly outside it.
        cross.paint(&p, part(s, 0.45, 0.45, 0.55, 0.55));
    });
}

QIcon windows(std::initializer_list<QRectF> frames)
{
    const std::vector<QRectF> list(frames);
    return painted([=](QPainter &p, int s) {
        // Frames are drawn in list order, so a later frame overlaps the earlier ones.
        for (const QRectF &f : list)
            drawWindow(p, part(s, f.x(), f.y(), f.width(), f.height()));
    });
}

QIcon minimizeAll()
{
    const QIcon down = themedIcon(QStringLiteral("go-down"), QStringLiteral("go-down"));
    return painted([=](QPainter &p, int s) {
        down.paint(&p, part(s, 0.18, 0, 0.64, 0.64));
        // Two minimised windows sit side by side along the bottom, under the downward arrow.
        drawWindow(p, part(s, 0, 0.74, 0.47, 0.24), true);
        drawWindow(p, part(s, 0.53, 0.74, 0.47, 0.24), true);
    });
}

// Minimised windows lined up in rows from the bottom-left corner of the frame.
QIcon arrangeIcons()
{
    return painted([](QPainter &p, int s) {
        const QRect desk = part(s, 0, 0.04, 1, 0.92);
        p.fillRect(desk, kOutline);
        // The 1-pixel inset leaves an outline round the desk, as drawWindow does for a window.
        p.fillRect(desk.adjusted(1, 1, -1, -1), kDesk);
        drawWindow(p, part(s, 0.1, 0.68, 0.38, 0.2), true);
        drawWindow(p, part(s, 0.52, 0.68, 0.38, 0.2), true);
        drawWindow(p, part(s, 0.1, 0.44, 0.38, 0.2), true);
    });
}

} // namespace

QIcon commandIcon(CommandIcon which)
{
    switch (which) {
    case CommandIcon::Open: return themedIcon(QStringLiteral("document-open"), QStringLiteral("document-open"));
    // closeWindow() is painted on every call, even when the theme has "window-close", because it
    // is built before fromTheme is called.
    case CommandIcon::Close: return QIcon::fromTheme(QStringLiteral("window-close"), closeWindow());
    // The theme and bundled names differ here and for About: the fallbacks are the system-log-out
    // and dialog-information pictures.
    case CommandIcon::Exit: return themedIcon(QStringLiteral("application-exit"), QStringLiteral("system-log-out"));
    // The arrow leaves the document on its right, or enters it from its left.
    case CommandIcon::Export: return documentWithArrow(0.42, 0);
    case CommandIcon::Import: return documentWithArrow(0, 0.2);
    case CommandIcon::Encrypt: return documentWithPadlock(false);
    case CommandIcon::Decrypt: return documentWithPadlock(true);
    // Two files side by side.
    case CommandIcon::Compare: return windows({{0.02, 0.12, 0.42, 0.84}, {0.56, 0.04, 0.42, 0.84}});
    case CommandIcon::Undo: return QIcon::fromTheme(QStringLiteral("edit-undo"), turningArrow(false));
    case CommandIcon::Redo: return QIcon::fromTheme(QStringLiteral("edit-redo"), turningArrow(true));
    case CommandIcon::Cut: return themedIcon(QStringLiteral("edit-cut"), QStringLiteral("edit-cut"));
    case CommandIcon::Copy: return themedIcon(QStringLiteral("edit-copy"), QStringLiteral("edit-copy"));
    case CommandIcon::Paste: return themedIcon(QStringLiteral("edit-paste"), QStringLiteral("edit-paste"));
    case CommandIcon::Cascade:
        // Each frame sits 0.19 right and about 0.22 lower than the one before, and the last is
        // drawn on top, as cascaded windows look.
        return windows({{0, 0, 0.62, 0.55}, {0.19, 0.22, 0.62, 0.55}, {0.38, 0.45, 0.62, 0.55}});
    // Two full-width frames stacked one above the other; TileVertically places them side by side
    // instead.
    case CommandIcon::TileHorizontally: return windows({{0, 0.04, 1, 0.44}, {0, 0.52, 1, 0.44}});
    case CommandIcon::TileVertically: return windows({{0.02, 0, 0.46, 1}, {0.52, 0, 0.46, 1}});
    case CommandIcon::MinimizeAll: return minimizeAll();
    case CommandIcon::ArrangeIcons: return arrangeIcons();
    case CommandIcon::About: return themedIcon(QStringLiteral("help-about"), QStringLiteral("dialog-information"));
    }
    // Every enumerator returns inside the switch; the macro marks the end as not reached, so no
    // return is needed.
    Q_UNREACHABLE();
}

} // namespace torvik::app
