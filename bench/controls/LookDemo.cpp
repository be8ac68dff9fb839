// Shows the gradient buttons, panels and pictures as the monitor frame and the About box use
// them, including their pressed, down and disabled looks.

#include "controls/Icons.h"
#include "controls/KvBlackPnl.h"
#include "controls/KvColorPanel.h"
#include "controls/KvFlat.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSets.h"
#include "controls/KvGradiSpeedBtn.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Arial at 11 pixels, used by most of the captioned gradient buttons below. A pixel size keeps the
// caption height the same on any screen resolution.
QFont Arial11()
{
    QFont font(u"Arial"_s);
    font.setPixelSize(11);
    return font;
}

// The label keeps the family of the font it inherits and changes only the size to 10 pixels. So
// the notes follow the window's font set in main. Qt's parent-child ownership deletes the label
// with its parent.
QLabel *Note(QWidget *parent, int x, int y, const QString &text)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    label->move(x, y);
    return label;
}

// Builds a gradient button from one of the shared colour sets and places it. The parent owns it,
// so the returned pointer is needed only to configure the button further.
TkvGradiButton *PushButton(QWidget *parent, TkvGradiColors *colors, QRect geometry,
                           const QString &caption)
{
    auto *button = new TkvGradiButton(caption, parent);
    button->SetColors(colors);
    button->setGeometry(geometry);
    return button;
}

// Same as PushButton for the speed-button kind. At the bottom band it is also called with no
// colour set at all.
TkvGradiSpeedButton *SpeedButton(QWidget *parent, TkvGradiColors *colors, QRect geometry,
                                 const QString &caption)
{
    auto *button = new TkvGradiSpeedButton(caption, parent);
    button->SetColors(colors);
    button->setGeometry(geometry);
    return button;
}

// Sends only a left-button press at local (5, 5), with no release, so the button stays in its
// pressed look for the screenshot. sendEvent delivers it at once, before the event loop starts.
void Press(QWidget *widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

} // namespace

int main(int argc, char **argv)
{
    // Takes the value after --shot as the screenshot file. For the arguments "demo --shot
    // out.png", indexOf gives 1 and 1 + 1 < 3, so shotFile is "out.png". A trailing "--shot" with
    // no value leaves shotFile empty, and the window stays open.
    QApplication app(argc, argv);
    QString shotFile;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(u"--shot"_s);
    if (at >= 0 && at + 1 < args.size())
        shotFile = args[at + 1];

    QWidget window;
    window.setWindowTitle(u"Tolvane look"_s);
    window.setWindowIcon(ProgramIcon());
    // Wide and tall enough for every group. The help panel ends at x 560 + 190 = 750, and the
    // pictures at y 365 + 90 = 455.
    window.resize(760, 470);
    // The main window's font: a fixed-pitch Korean face, 12 pixels high.
    QFont windowFont(u"NanumGothicCoding"_s);
    windowFont.setPixelSize(12);
    window.setFont(windowFont);

    // Its address is handed to several buttons through SetImages. It lives on main's stack until
    // after app.exec() returns.
    const QList<QPixmap> imgsMenu = MenuImages();
    // Each colour set is created with the window as argument and shared by many buttons. Changing
    // one set changes every button built with it.
    TkvGradiColors *aboutColors = NewAboutGradiColors1(&window);
    TkvGradiColors *colors2 = NewMonitorGradiColors2(&window);
    TkvGradiColors *colors3 = NewMonitorGradiColors3(&window);

    // Control column of a monitor.
    auto *column = new QWidget(&window);
    column->setGeometry(10, 10, 330, 200);
    Note(column, 0, 0, u"monitor buttons (kvGradiColors2)"_s);

    auto *btnOpen = SpeedButton(column, colors2, QRect(0, 16, 41, 23), u"Open"_s);
    btnOpen->SetCapX(7);
    btnOpen->SetCapY(4);
    btnOpen->SetRoundDegree(1);
    btnOpen->SetGroupIndex(10);
    btnOpen->SetAllowAllUp(true);
    btnOpen->setFont(Arial11());
    // The down copy of Open sits in its own 41x23 holder at x 46 rather than directly in column
    // next to btnOpen. Both buttons use group index 10.
    auto *btnOpenDown = new QWidget(column);
    btnOpenDown->setGeometry(46, 16, 41, 23);
    auto *openDown = SpeedButton(btnOpenDown, colors2, QRect(0, 0, 41, 23), u"Open"_s);
    openDown->SetCapX(7);
    openDown->SetCapY(4);
    openDown->SetRoundDegree(1);
    openDown->SetGroupIndex(10);
    openDown->SetAllowAllUp(true);
    openDown->setFont(Arial11());
    openDown->SetDown(true);

    PushButton(column, colors2, QRect(95, 17, 53, 22), u"Connect"_s);
    // This button gets its pressed look from Press, called after window.show().
    auto *connectPressed = PushButton(column, colors2, QRect(155, 17, 53, 22), u"Connect"_s);
    auto *connectDisabled = PushButton(column, colors2, QRect(215, 17, 53, 22), u"Connect"_s);
    connectDisabled->setEnabled(false);

    // The caption starts at x 28, to the right of menu image 0 drawn at (6, 14). F6 repeats the
    // layout with image 1 and is disabled.
    auto *btnSend = PushButton(column, colors2, QRect(0, 50, 57, 39), u"F5"_s);
    btnSend->SetCapX(28);
    btnSend->SetCapY(7);
    btnSend->SetImages(&imgsMenu);
    btnSend->SetImageIndex(0);
    btnSend->SetIconX(6);
    btnSend->SetIconY(14);
    btnSend->setFont(Arial11());
    auto *btnConvAndSend = PushButton(column, colors2, QRect(62, 50, 57, 39), u"F6"_s);
    btnConvAndSend->SetCapX(28);
    btnConvAndSend->SetCapY(7);
    btnConvAndSend->SetImages(&imgsMenu);
    btnConvAndSend->SetImageIndex(1);
    btnConvAndSend->SetIconX(6);
    btnConvAndSend->SetIconY(14);
    btnConvAndSend->setFont(Arial11());
    btnConvAndSend->setEnabled(false);

    auto *autoHolder = new QWidget(column);
    autoHolder->setGeometry(124, 50, 120, 39);
    // Two buttons 62 pixels apart, 57 wide plus a 5-pixel gap. The second starts at x 62 and ends
    // at 119, inside the 120-wide holder. Their group indexes are 1 and 2, and only the second is
    // set down.
    for (int i = 0; i < 2; ++i) {
        auto *btnAutoSend = SpeedButton(autoHolder, colors2, QRect(62 * i, 0, 57, 39), u"auto"_s);
        btnAutoSend->SetCapX(22);
        btnAutoSend->SetCapY(7);
        btnAutoSend->SetImages(&imgsMenu);
        btnAutoSend->SetImageIndex(2);
        btnAutoSend->SetIconX(6);
        btnAutoSend->SetIconY(15);
        btnAutoSend->SetRoundDegree(1);
        btnAutoSend->SetAllowAllUp(true);
        btnAutoSend->SetGroupIndex(1 + i);
        if (i == 1)
            btnAutoSend->SetDown(true);
    }

    // A right-aligned caption on white with grey edges, next to the auto buttons.
    auto *pnlInterval = new TkvColorPanel(column);
    pnlInterval->setGeometry(250, 50, 60, 20);
    pnlInterval->SetCaption(u"1초"_s);
    pnlInterval->SetAlignment(Qt::AlignRight);
    pnlInterval->SetColor(clWhite);
    pnlInterval->SetEdgeColors(clGray);

    // Icon-only buttons with an empty caption: menu images 4 and 3 at (9, 3) in a 38x22 button.
    // The third copy is disabled.
    auto *btnClear = PushButton(column, colors2, QRect(0, 100, 38, 22), QString());
    btnClear->SetCapX(22);
    btnClear->SetCapY(9);
    btnClear->SetImages(&imgsMenu);
    btnClear->SetImageIndex(4);
    btnClear->SetIconX(9);
    btnClear->SetIconY(3);
    auto *btnModemCmd = PushButton(column, colors2, QRect(43, 100, 38, 22), QString());
    btnModemCmd->SetCapX(22);
    btnModemCmd->SetCapY(9);
    btnModemCmd->SetImages(&imgsMenu);
    btnModemCmd->SetImageIndex(3);
    btnModemCmd->SetIconX(9);
    btnModemCmd->SetIconY(3);
    auto *modemDisabled = PushButton(column, colors2, QRect(86, 100, 38, 22), QString());
    modemDisabled->SetCapX(22);
    modemDisabled->SetCapY(9);
    modemDisabled->SetImages(&imgsMenu);
    modemDisabled->SetImageIndex(3);
    modemDisabled->SetIconX(9);
    modemDisabled->SetIconY(3);
    modemDisabled->setEnabled(false);
    Note(column, 130, 104, u"pressed / disabled / two lines:"_s);
    // The button the note above calls "two lines". Its caption text holds a '|' between the two
    // words.
    auto *twoLines = PushButton(column, colors2, QRect(0, 130, 57, 39), u"Send|Data"_s);
    twoLines->SetCapX(8);
    twoLines->SetCapY(5);
    twoLines->setFont(Arial11());
    auto *marked = PushButton(column, colors2, QRect(62, 130, 75, 25), u"&Marked"_s);
    marked->SetMarked(true);
    marked->SetDrawFocus(true);
    auto *grayed = PushButton(column, colors2, QRect(142, 130, 75, 25), u"Grayed"_s);
    grayed->SetGrayed(true);
    // Uses the About colour set instead of colours2, with the gradient switched to vertical.
    auto *vertical = PushButton(column, aboutColors, QRect(222, 130, 75, 25), u"Vertical"_s);
    vertical->SetVerticalGradi(true);

    // Bottom band: send items and their bar.
    auto *bar = new QWidget(&window);
    bar->setGeometry(10, 215, 330, 80);
    Note(bar, 0, 0, u"send items (kvGradiColors3)"_s);
    auto *items = new QWidget(bar);
    items->setGeometry(0, 16, 200, 21);
    // Nine items 22 pixels apart but 23 wide, so neighbours share one pixel column. Item 9 starts
    // at x 176 and ends at 199, inside the 200-wide holder. All nine share group index 1; the
    // first is set down and the last disabled.
    for (int i = 0; i < 9; ++i) {
        auto *item = SpeedButton(items, colors3, QRect(22 * i, 0, 23, 21), QString::number(i + 1));
        item->SetCapX(8);
        item->SetCapY(5);
        item->SetRoundDegree(2);
        item->SetGroupIndex(1);
        if (i == 0)
            item->SetDown(true);
        if (i == 8)
            item->setEnabled(false);
    }
    auto *btnSpecialChars = PushButton(bar, colors3, QRect(210, 17, 98, 20), u"Special Chars"_s);
    btnSpecialChars->setFont(Arial11());
    PushButton(bar, colors3, QRect(0, 42, 40, 37), u"Clear"_s);
    // A tall, narrow speed button whose caption is drawn with SetFontRotate(900). The caption is
    // placed near the bottom, at y 30 of 37.
    auto *rotated = SpeedButton(bar, colors3, QRect(50, 42, 23, 37), u"Rot"_s);
    rotated->SetFontRotate(900);
    rotated->SetCapX(5);
    rotated->SetCapY(30);
    // A speed button with no colour set, passed as nullptr.
    SpeedButton(bar, nullptr, QRect(80, 42, 50, 23), u"plain"_s);

    // The About box's OK button.
    auto *about = new QWidget(&window);
    about->setGeometry(10, 305, 330, 50);
    Note(about, 0, 0, u"About (kvGradiColors1)"_s);
    // The About box's O.K. button with a modal result of 1. Next to it are a default-marked copy
    // and one pressed later by Press.
    auto *btnOK = PushButton(about, aboutColors, QRect(0, 16, 75, 25), u"O.K."_s);
    btnOK->SetModalResult(1);
    auto *okDefault = PushButton(about, aboutColors, QRect(85, 16, 75, 25), u"Default"_s);
    okDefault->SetDefault(true);
    auto *okPressed = PushButton(about, aboutColors, QRect(170, 16, 75, 25), u"O.K."_s);

    // Pictures.
    auto *pictures = new QWidget(&window);
    pictures->setGeometry(10, 365, 330, 90);
    Note(pictures, 0, 0, u"menu images, tool bar, program icon"_s);
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(pictures);
        label->setPixmap(MenuImage(i));
        label->setGeometry(20 * i, 18, 16, 16);
    }
    // The tool bar images start at x 120, clear of the five menu images, which end at 4 * 20 + 16
    // = 96.
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(pictures);
        label->setPixmap(ToolBarImage(i));
        label->setGeometry(120 + 20 * i, 18, 16, 16);
    }
    int x = 0;
    // The icon is drawn at 16, 32 and 48 pixels, each 8 pixels after the last. The x positions are
    // 0, 24 and 64.
    for (int size : {16, 32, 48}) {
        auto *label = new QLabel(pictures);
        label->setPixmap(ProgramIcon().pixmap(size, size));
        label->setGeometry(x, 38, size, size);
        x += size + 8;
    }

    // Views of a monitor: the black body with its caption bars.
    auto *pnlCrt = new TkvBlackPanel(&window);
    pnlCrt->setGeometry(350, 10, 200, 280);
    pnlCrt->SetBorderWidth(4);
    // Three caption bars 90 pixels apart, at y 5, 95 and 185, inside the 280-high black panel with
    // a 4-pixel border.
    const QString captions[] = {u"A-Trans/Receive"_s, u"B-Receive Data - HEX"_s,
                                u"Terminal - 타이핑으로 전송 가능합니다."_s};
    for (int i = 0; i < 3; ++i) {
        auto *flat = new TkvFlat(pnlCrt);
        flat->setGeometry(5, 5 + 90 * i, 190, 16);
        flat->SetColor(clBlack);
        flat->SetFontColor(clWhite);
        flat->SetCaption(captions[i]);
        flat->SetCapX(2);
        flat->SetCapY(1);
    }

    // The main window's help panel.
    auto *kvColorPanel1 = new TkvColorPanel(&window);
    kvColorPanel1->setGeometry(560, 10, 190, 280);
    // Fill and edge colours given as plain integers, not named constants.
    kvColorPanel1->SetColor(13687771);
    kvColorPanel1->SetEdgeColors(12767697);
    auto *kvColorPanel6 = new TkvColorPanel(kvColorPanel1);
    kvColorPanel6->setGeometry(10, 10, 170, 20);
    kvColorPanel6->SetCaption(u"protocol"_s);
    kvColorPanel6->SetEdgeColors(clGray);
    auto *kvColorPanel7 = new TkvColorPanel(kvColorPanel1);
    kvColorPanel7->setGeometry(10, 150, 170, 20);
    kvColorPanel7->SetCaption(u"composite"_s);
    kvColorPanel7->SetEdgeColors(clGray);
    kvColorPanel7->SetClrTop(clNone);
    // Shows a 4-pixel border with the right edge colour set to clNone.
    auto *thick = new TkvColorPanel(kvColorPanel1);
    thick->setGeometry(10, 200, 170, 60);
    thick->SetCaption(u"BorderThick 4, no right edge"_s);
    thick->SetColor(clWhite);
    thick->SetEdgeColors(RgbColor(40, 90, 160));
    thick->SetClrRight(clNone);
    thick->SetBorderThick(4);

    auto *box = new TkvBox(&window);
    box->setGeometry(350, 300, 200, 40);
    box->SetCaption(u"TkvBox (plain panel)"_s);

    // The presses are sent only after show(), once the widgets are on screen.
    window.show();
    Press(connectPressed);
    Press(okPressed);

    if (!shotFile.isEmpty()) {
        // Grabs the window 300 ms after the loop starts and exits with 0 if the file was saved, 1
        // if not. The lambda captures window and app by reference. Both live until app.exec()
        // returns, and the window is also the timer's context.
        QTimer::singleShot(300, &window, [&] {
            const bool saved = window.grab().save(shotFile);
            std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save",
                         qPrintable(shotFile));
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
