#pragma once

#include "core/ProjectInc.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorLink.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitFor.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A program directory of its own, the project information pointing at it, and monitor frames
// built there the way the main window builds them.
class MonitorFixture : public ::testing::Test
{
protected:
    MonitorFixture();
    ~MonitorFixture() override;

    void WriteIni(const QByteArray &text);
    QByteArray ReadFile(const QString &name) const;
    // Key names of a section of Tolvane.ini in file order.
    QStringList SectionKeys(const QString &section) const;
    QString IniValue(const QString &section, const QString &key) const;

    // Created, shown, active and set up; errors it raises are collected in `errors`.
    std::unique_ptr<TfrmMonitor> MakeMonitor(int tag = 0);
    // Presses a key in the frame's window as the user would.
    static void Press(TfrmMonitor &frame, int key);
    static void SetText(TfrmMonitor &frame, const QString &text);

    // A component of the frame by its object name; a missing one fails the test.
    template<class T = QWidget>
    static T *Find(const QObject &frame, const char *name)
    {
        T *child = frame.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << "no " << name;
        return child;
    }

    TempHome home;
    std::unique_ptr<TkvPrjInfo> info;
    QStringList errors;
};

// Pixels of one colour in a widget's current look.
int CountPixels(QWidget *widget, QRgb colour);
