#pragma once

#include <QColor>
#include <QWidget>

// One line-status light: yellow when lit, gray otherwise.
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
    bool FLit = false;
};
