/*
 * Builds the monitor's code page submenu with two checkable actions in one exclusive group, each
 * holding its code page as an int in its data. Triggering an item passes that int to the monitor's
 * mnCodePageClick. The ticks are set from the monitor's CodePage when the submenu is built and
 * again each time it is about to show, so a change made elsewhere appears in the menu.
 */
#include "monitor/CodePageMenu.h"

#include "core/CodePage.h"
#include "monitor/Monitor.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

QMenu *AddCodePageMenu(QMenu *menu, TfrmMonitor *monitor)
{
    QMenu *submenu = menu->addMenu(u"Code page"_s);
    submenu->setObjectName(u"mnCodePage"_s);
    submenu->setAccessibleName(submenu->title());
    auto *group = new QActionGroup(submenu);
    group->setExclusive(true);
    const struct
    {
        TCodePage codePage;
        QString caption;
        QString name;
    } items[] = {
        {TCodePage::Korean, u"949 (Korean)"_s, u"mnCodePage949"_s},
        {TCodePage::Utf8, u"65001 (UTF-8)"_s, u"mnCodePage65001"_s},
    };
    // A guarded pointer makes both the trigger handler and the tick do nothing once the monitor is
    // destroyed, even though the submenu still exists.
    const QPointer<TfrmMonitor> target(monitor);
    for (const auto &item : items) {
        QAction *action = submenu->addAction(item.caption);
        action->setObjectName(item.name);
        action->setCheckable(true);
        action->setData(int(item.codePage));
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, submenu, [target, action] {
            if (target)
                target->mnCodePageClick(action->data().toInt());
        });
    }
    const auto tick = [target, group] {
        if (!target)
            return;
        for (QAction *action : group->actions())
            action->setChecked(action->data().toInt() == target->CodePage());
    };
    tick();
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, tick);
    return submenu;
}
