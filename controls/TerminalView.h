#pragma once

#include "ports/CustomComPort.h"
#include "ports/TerminalEngine.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

// The VT100 terminal view of a monitor: 27 columns by 20 rows, silver on black, no
// scroll-back. It shows what its port receives (the port's input buffer keeps every byte
// for the frame's own reader) and works half duplex: typed keys are shown here and sent
// to the port while it is open; with the port closed they are only shown.
class TAdTerminal : public QWidget
{
    Q_OBJECT

public:
    explicit TAdTerminal(QWidget *parent = nullptr);
    ~TAdTerminal() override;

    // Attaches to `port` (nullptr: none), detaching from the previous one.
    void SetComPort(TApdCustomComPort *port);
    TApdCustomComPort *ComPort() const { return m_port; }
    // Blanks the screen and homes the cursor.
    void ClearAll();

    // Shows bytes as if received.
    void WriteBytes(const QByteArray &bytes);
    const TTerminalEngine &Engine() const { return m_engine; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static QFont TerminalFont();
    QByteArray KeyBytes(const QKeyEvent *event);
    void Render();
    void DrawCell(QPainter &painter, int row, int col);

    TTerminalEngine m_engine;
    QPointer<TApdCustomComPort> m_port;
    QMetaObject::Connection m_dataConnection;
    QFont m_font;
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    QImage m_image;
    bool m_fullRedraw = true;
};
