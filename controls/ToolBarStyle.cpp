/*
 * Swaps in drawn pictures for the two tool-bar extension icons and hands every other standard icon
 * to the wrapped style unchanged.
 */
#include "controls/ToolBarStyle.h"

#include "controls/Icons.h"

TToolBarStyle::TToolBarStyle(QStyle *base)
    : QProxyStyle(base)
{
}

QIcon TToolBarStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                  const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(ToolBarExtensionImage(Qt::Horizontal));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(ToolBarExtensionImage(Qt::Vertical));
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}
