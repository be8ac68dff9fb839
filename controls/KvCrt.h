#pragma once

#include "controls/CrtRenderer.h"
#include "controls/CrtText.h"
#include "core/CrtLayout.h"
#include "core/TColor.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

// Character-cell text view. Text is laid into fixed-width cells row by row (see
// TCrtLayout), wrapping at the right edge and starting a new row at a carriage return;
// the view keeps only the picture, never the text.
//
// Writing only records the cells it changes; the off-screen image is brought up to date
// when it is painted (or asked for), so a flood of small writes costs no drawing at all
// beyond what the screen shows. The picture is the same as if every write had been drawn
// at once.
//
// Cell (c, r) has its top-left pixel at (c × CharWidth + 3, r × LineHeight + 4). A piece of
// text is drawn opaque in ColorBack, its box only as high as the font, so the lowest pixels
// of each row keep what was there.
class TkvCrt : public QWidget
{
    Q_OBJECT

public:
    explicit TkvCrt(QWidget *parent = nullptr);
    ~TkvCrt() override;

    // Colours of the text written from now on; assigning them changes nothing on screen.
    TColor ColorBack = clBlack;
    TColor ColorText = clSilver;

    // Background of the view; a change clears it.
    TColor Color() const;
    void SetColor(TColor color);

    void Clear();
    // An empty string does nothing at all.
    void Write(const QByteArray &s);
    void WriteLn(const QByteArray &s);
    // How text written from now on is read; what is drawn stays.
    void SetCodePage(TCodePage codePage);
    TCodePage CodePage() const;

    int CursorX() const;
    int CursorY() const;
    void SetCursorY(int value);
    int CharWidth() const;
    int LineHeight() const;
    int ManyCol() const;
    int ManyRow() const;

    // The off-screen image as the screen shows it.
    QImage Picture() const;
    // What the picture shows, as text.
    const TCrtText &Text() const;

protected:
    TkvCrt(bool scrolls, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

    // The layout, brought in line with the control's current position and size.
    TCrtLayout &Layout() const;
    void RequestRepaint();

private:
    void SyncBounds() const;
    void RenderPending() const;
    void ApplyFont();

    // Geometry reaches a hidden widget without events, so every entry point compares it
    // with what the layout last saw: these follow the control lazily.
    mutable TCrtLayout FLayout;
    mutable QImage FImage;
    mutable TCrtRenderer FRenderer;
    mutable TCrtText FText;
    mutable QRect FBounds;
    bool FRepaintRequested = false;
};
