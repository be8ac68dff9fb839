#pragma once

#include <QProxyStyle>

// The application's style as it is, except that the tool bars' button for what does not fit
// gets a drawn picture. The style would read that picture from image files, which loads every
// image format plugin (and the SVG library with one of them) while the first window is built.
class TToolBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes over `base`; null means the application's default style.
    explicit TToolBarStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
