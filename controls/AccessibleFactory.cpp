/*
 * Maps the program's painted widgets to their accessible interfaces through a factory that Qt
 * consults, and installs that factory at most once.
 */
#include "controls/AccessibleFactory.h"

#include "controls/CrtAccessible.h"
#include "controls/GradiButtonAccessible.h"
#include "controls/KvCrt.h"
#include "controls/KvGradiControl.h"
#include "controls/StatusLight.h"
#include "controls/StatusLightAccessible.h"
#include "controls/StringGrid.h"
#include "controls/StringGridAccessible.h"
#include "controls/TerminalView.h"
#include "controls/TerminalViewAccessible.h"

#include <QAccessible>

namespace {

// Asked once per class of an object's hierarchy, most derived first, before Qt's own
// widget factory: the first of our classes met decides.
QAccessibleInterface *CreateAccessible(const QString &className, QObject *object)
{
    // The name test makes each interface answer only when Qt reaches exactly that class in the
    // hierarchy. The qobject_cast then checks that the object really is one before it is handed
    // over.
    if (className == u"TStringGrid")
        if (auto *grid = qobject_cast<TStringGrid *>(object))
            return new TStringGridAccessible(grid);
    if (className == u"TkvCrt")
        if (auto *crt = qobject_cast<TkvCrt *>(object))
            return new TCrtAccessible(crt);
    if (className == u"TAdTerminal")
        if (auto *terminal = qobject_cast<TAdTerminal *>(object))
            return new TTerminalViewAccessible(terminal);
    if (className == u"TApdStatusLight")
        if (auto *light = qobject_cast<TApdStatusLight *>(object))
            return new TStatusLightAccessible(light);
    if (className == u"TkvGradiControl")
        if (auto *button = qobject_cast<TkvGradiControl *>(object))
            return new TGradiButtonAccessible(button);
    // Returning nullptr lets Qt go on to the next class name and finally to its own widget
    // factory.
    return nullptr;
}

} // namespace

void InstallAccessibleFactory()
{
    // A function-local static is initialised only on the first call, so the repeated calls from
    // widget constructors install the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(&CreateAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
