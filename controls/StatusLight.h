#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// One line-status light: yellow when lit, gray otherwise.
//
// Screen readers read it as a check box, checked while lit. A light can flicker far faster
// than anyone listens: they hear of its state at most a few times a second, the last state
// always, and nothing at all while no screen reader is active.
class TApdStatusLight : public QWidget
{
    Q_OBJECT

public:
    static inline const QColor LitColor = QColor(255, 255, 0);
    static inline const QColor NotLitColor = QColor(128, 128, 128);

    explicit TApdStatusLight(QWidget *parent = nullptr);

    void SetLit(bool lit);
    bool Lit() const { return FLit; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void NoticeLit();
    void SendLitNotice();

    bool FLit = false;
    bool FNoticedLit = false; // the state listeners were last told of
    QElapsedTimer FSinceNotice;
    QTimer FNoticeTimer;
};
